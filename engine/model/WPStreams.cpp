// Memory and file streams for the readers and writers.
#include "WPStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

namespace {

constexpr int kMaxLinkSteps = 40;  // as the system allows before it reports a loop

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file they name (which need not exist yet); empty on a loop.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return current;
    link.resize(static_cast<size_t>(n));
    current = !link.empty() && link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  errno = ELOOP;
  return std::string();
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TWPSafeFileStream::TWPSafeFileStream(std::string target) : m_target(std::move(target)) {}

TWPSafeFileStream::~TWPSafeFileStream() {
  if (!m_committed) Discard();
}

void TWPSafeFileStream::Discard() {
  if (m_temporary.empty()) return;
  Close();
  ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool TWPSafeFileStream::Fail(const std::string& reason) {
  m_error = reason;
  return false;
}

bool TWPSafeFileStream::Open() {
  m_written = FollowLinks(m_target);
  if (m_written.empty()) return Fail(std::strerror(errno));
  struct stat info {};
  const bool exists = ::stat(m_written.c_str(), &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode)) return Fail("not a regular file");
    // Write bits are asked for even where the user could override them, as editors do.
    if ((info.st_mode & 0222) == 0 || ::access(m_written.c_str(), W_OK) != 0) return Fail("the file is write-protected");
    m_inPlace = info.st_nlink > 1;
  }
  // A short name, so that a target name near the system's length limit still has a temporary file.
  std::string pattern = FolderOf(m_written) + "/.zant-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Fail(std::strerror(errno));
  m_temporary = pattern;
  // Keep the permissions of the file being replaced, else the usual ones for a new document.
  if (exists) {
    ::fchmod(fd, info.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return Fail(std::strerror(errno));
  }
  Attach(file, true);
  return true;
}

// Overwrites the hard-linked target with the complete temporary file; on failure the temporary file is
// kept, so the new content is not lost with the old.
bool TWPSafeFileStream::CopyIntoTarget() {
  const int from = ::open(m_temporary.c_str(), O_RDONLY);
  if (from < 0) return Fail(std::strerror(errno));
  const int to = ::open(m_written.c_str(), O_WRONLY | O_TRUNC);
  bool ok = to >= 0;
  std::vector<char> chunk(1 << 16);
  while (ok) {
    const ssize_t n = ::read(from, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(to, chunk.data(), static_cast<size_t>(n));
  }
  ok = ok && ::fsync(to) == 0;
  const std::string reason = std::strerror(errno);
  if (to >= 0) ok = ::close(to) == 0 && ok;
  ::close(from);
  if (!ok) {
    m_committed = true;  // the temporary file stays: it is the only complete copy now
    return Fail(reason + "; the new content is in '" + m_temporary + "'");
  }
  ::unlink(m_temporary.c_str());
  return true;
}

bool TWPSafeFileStream::Commit() {
  if (m_temporary.empty() || m_committed) return false;
  // The data must be on disk before the new file takes the old one's name.
  const bool synced = Sync();
  if (!TWPFileStream::Close() || !synced) return Fail(std::strerror(errno));
  if (m_inPlace) {
    if (!CopyIntoTarget()) return false;
  } else if (std::rename(m_temporary.c_str(), m_written.c_str()) != 0) {
    return Fail(std::strerror(errno));
  }
  m_committed = true;
  return true;
}

}  // namespace zant
