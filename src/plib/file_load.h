// Whole-file loads (disk first, then the archives) into local-heap blocks with
// four zero bytes after the data, the file-handle wrapper beneath them, and
// the direct writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/files.h"
#include "platform/base/local_heap.h"
#include "platform/base/win_types.h"

// One file handle (or none) and the system error code of its last failed
// operation (0 after a success). Closing never flushes: a writer that needs
// its data on the disk says so with FlushFileBuffers before it closes.
class file_handle_t {
 public:
  file_handle_t() = default;
  ~file_handle_t() { Close(); }
  file_handle_t(file_handle_t&& other) noexcept : handle_(other.handle_), error_(other.error_) {
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  file_handle_t& operator=(file_handle_t&& other) noexcept;
  file_handle_t(const file_handle_t&) = delete;
  file_handle_t& operator=(const file_handle_t&) = delete;

  // Closes a handle still held, then opens the file. An opening with write
  // access whose folder is missing creates the folders and tries once more.
  bool Open(const wchar_t* path, DWORD access, DWORD share, DWORD creation, DWORD flags);
  // Closes a handle still held, then opens a file by the system's path a
  // lookup found (FindFileEntry's os_path), without resolving it again.
  bool OpenFound(const std::string& os_path, DWORD access, DWORD creation, DWORD flags);
  // Closes and forgets the handle. False when nothing was held or the close
  // failed.
  bool Close();

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  DWORD error() const { return error_; }
  // Records the outcome of an operation made on get(): 0 or GetLastError().
  bool note(bool ok);

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

// Reads a whole file (at most `limit` bytes unless it is 0) into a block of
// n + 4 bytes whose last four are zero; free it with LocalFree. A missing file
// logs "File not found." with the path and gives null. `size` receives the
// count read (also when the read failed).
void* LoadFileW(const wchar_t* path, DWORD* size = nullptr, DWORD limit = 0);
void* LoadFile(const char* path, DWORD* size = nullptr, DWORD limit = 0);

// An owned whole-file block with its size.
class loaded_file_t {
 public:
  loaded_file_t() = default;
  loaded_file_t(void* block, DWORD size) : block_(static_cast<uint8_t*>(block)), size_(block ? size : 0) {}

  explicit operator bool() const { return block_ != nullptr; }
  const uint8_t* data() const { return block_.get(); }
  uint8_t* data() { return block_.get(); }
  DWORD size() const { return size_; }
  const uint8_t* begin() const { return block_.get(); }
  const uint8_t* end() const { return block_.get() + size_; }
  // Hands the block to a caller who frees it with LocalFree.
  uint8_t* release() {
    size_ = 0;
    return block_.release();
  }

 private:
  local_block_t<uint8_t> block_;
  DWORD size_ = 0;
};

loaded_file_t LoadFileOwned(const wchar_t* path);
loaded_file_t LoadFileOwned(const char* path);
// The same for a file that may well be absent (a null path is none): read
// with the log off, so its absence says nothing and the caller decides what
// it means.
loaded_file_t LoadFileQuietly(const char* path);

// Creates or truncates the file (and its missing folders) and writes `size`
// bytes (none without data); flushes when asked. True when the write (and the
// flush, when asked) succeeded.
bool WriteFileDirect(const wchar_t* path, const void* data, DWORD size, bool flush);
