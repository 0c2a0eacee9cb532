// Byte streams that readers and writers work on: memory, files, and files replaced safely on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

class TWPStream {
 public:
  virtual ~TWPStream() = default;
  // Returns the number of bytes transferred; fewer than asked means end of input or a write error.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual bool Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  // -1 when the size is not known.
  virtual int64_t Size() const = 0;
  // The whole content of a memory stream, which readers walk directly; null for other streams.
  virtual const uint8_t* Memory() const { return nullptr; }
};

class TWPMemoryStream : public TWPStream {
 public:
  TWPMemoryStream() = default;
  explicit TWPMemoryStream(std::vector<uint8_t> data) : m_data(std::move(data)) {}
  explicit TWPMemoryStream(std::string_view data) : m_data(data.begin(), data.end()) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override { return static_cast<int64_t>(m_position); }
  int64_t Size() const override { return static_cast<int64_t>(m_data.size()); }
  const uint8_t* Memory() const override { return m_data.data(); }

  const std::vector<uint8_t>& Data() const { return m_data; }
  std::string Text() const { return std::string(m_data.begin(), m_data.end()); }
  void Clear();
  void Reserve(size_t size) { m_data.reserve(size); }
  // Refuses writes beyond this many bytes (0 = no limit); lets tests see a full disk.
  void SetWriteLimit(size_t limit) { m_writeLimit = limit; }

 private:
  std::vector<uint8_t> m_data;
  size_t m_position = 0;
  size_t m_writeLimit = 0;
};

// A file opened with stdio; also wraps standard input and output (not owned then).
class TWPFileStream : public TWPStream {
 public:
  TWPFileStream() = default;
  ~TWPFileStream() override;
  TWPFileStream(const TWPFileStream&) = delete;
  TWPFileStream& operator=(const TWPFileStream&) = delete;

  bool OpenRead(const std::string& path);
  bool OpenWrite(const std::string& path);
  // Standard input and output are attached without ownership.
  void Attach(std::FILE* file, bool owned = false);
  bool Sync();
  bool IsOpen() const { return m_file != nullptr; }
  bool Close();  // false when buffered data could not be written

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Size() const override;

 private:
  std::FILE* m_file = nullptr;
  bool m_owned = false;
};

// Writes to a temporary file beside the target; Commit renames it over the target, so a failed write
// leaves the old file as it was. A symbolic link is written through: its target is replaced and the link
// kept. A file with further hard links is overwritten in place once the new content is complete, so every
// name keeps seeing it. A write-protected file is not replaced.
class TWPSafeFileStream : public TWPFileStream {
 public:
  explicit TWPSafeFileStream(std::string target);
  ~TWPSafeFileStream() override;
  // False with Error() set when the temporary file cannot be made or the target may not be replaced.
  bool Open();
  bool Commit();
  // Removes the temporary file (also what the destructor does without a commit).
  void Discard();
  const std::string& TemporaryPath() const { return m_temporary; }
  // The file that is replaced: the target, or the file its symbolic links lead to.
  const std::string& WrittenPath() const { return m_written; }
  // Why Open or Commit failed, for a message to the user.
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(const std::string& reason);
  bool CopyIntoTarget();

  std::string m_target;
  std::string m_written;
  std::string m_temporary;
  std::string m_error;
  bool m_inPlace = false;
  bool m_committed = false;
};

}  // namespace zant
