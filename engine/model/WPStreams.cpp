// Memory and file streams for the readers and writers.
#include "WPStreams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zant {

size_t TWPMemoryStream::Read(void* buffer, size_t count) {
  const size_t available = m_position < m_data.size() ? m_data.size() - m_position : 0;
  const size_t n = std::min(count, available);
  if (n > 0) std::memcpy(buffer, m_data.data() + m_position, n);
  m_position += n;
  return n;
}

size_t TWPMemoryStream::Write(const void* buffer, size_t count) {
  size_t n = count;
  if (m_writeLimit > 0) n = m_position >= m_writeLimit ? 0 : std::min(count, m_writeLimit - m_position);
  if (m_position == m_data.size()) {
    // Appending: no zero fill of the new bytes first.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    m_data.insert(m_data.end(), bytes, bytes + n);
    m_position += n;
    return n;
  }
  if (m_position + n > m_data.size()) m_data.resize(m_position + n);
  if (n > 0) std::memcpy(m_data.data() + m_position, buffer, n);
  m_position += n;
  return n;
}

bool TWPMemoryStream::Seek(int64_t position) {
  if (position < 0) return false;
  m_position = static_cast<size_t>(position);
  return true;
}

void TWPMemoryStream::Clear() {
  m_data.clear();
  m_position = 0;
}

TWPFileStream::~TWPFileStream() { Close(); }

bool TWPFileStream::OpenRead(const std::string& path) {
  Close();
  struct stat info {};
  // Only regular files: a directory or a device is not a document.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  m_file = std::fopen(path.c_str(), "rb");
  m_owned = m_file != nullptr;
  return m_owned;
}

bool TWPFileStream::OpenWrite(const std::string& path) {
  Close();
  m_file = std::fopen(path.c_str(), "wb");
  m_owned = m_file != nullptr;
  return m_owned;
}

void TWPFileStream::Attach(std::FILE* file, bool owned) {
  Close();
  m_file = file;
  m_owned = owned;
}

bool TWPFileStream::Sync() {
  return m_file != nullptr && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
}

bool TWPFileStream::Close() {
  if (m_file == nullptr) return true;
  bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
  if (m_owned) ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  m_owned = false;
  return ok;
}

size_t TWPFileStream::Read(void* buffer, size_t count) {
  return m_file != nullptr ? std::fread(buffer, 1, count, m_file) : 0;
}

size_t TWPFileStream::Write(const void* buffer, size_t count) {
  return m_file != nullptr ? std::fwrite(buffer, 1, count, m_file) : 0;
}

bool TWPFileStream::Seek(int64_t position) {
  return m_file != nullptr && position >= 0 && ::fseeko(m_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

int64_t TWPFileStream::Position() const {
  return m_file != nullptr ? static_cast<int64_t>(::ftello(m_file)) : -1;
}

int64_t TWPFileStream::Size() const {
  if (m_file == nullptr) return -1;
  struct stat info {};
  if (::fstat(::fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

TWPSafeFileStream::TWPSafeFileStream(std::string target) : m_target(std::move(target)) {}

TWPSafeFileStream::~TWPSafeFileStream() {
  if (!m_committed && !m_temporary.empty()) {
    Close();
    ::unlink(m_temporary.c_str());
  }
}

bool TWPSafeFileStream::Open() {
  std::string pattern = m_target + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  m_temporary = pattern;
  // Keep the permissions of the file being replaced, else the usual ones for a new document.
  struct stat info {};
  if (::stat(m_target.c_str(), &info) == 0) {
    ::fchmod(fd, info.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  Attach(file, true);
  return true;
}

bool TWPSafeFileStream::Commit() {
  if (m_temporary.empty() || m_committed) return false;
  // The data must be on disk before the new file takes the old one's name.
  const bool synced = Sync();
  if (!TWPFileStream::Close() || !synced) return false;
  if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) return false;
  m_committed = true;
  return true;
}

}  // namespace zant
