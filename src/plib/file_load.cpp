/*
 * Loads whole files into local-heap blocks and writes them directly. LoadFileW does the lookup and
 * then reads from disk or from an archive, as the lookup reported; the narrow-path and owning
 * loaders all end up there. file_handle_t carries the handle and its last error through the disk
 * paths.
 */
#include "plib/file_load.h"

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/log.h"

namespace {

// Four zero bytes follow the data so that text parses as terminated text.
constexpr size_t kTerminatorBytes = 4;

// Without a separator the result is empty, so Open creates no folder: "a\b.txt" gives "a", "b.txt"
// gives nothing.
std::wstring folder_of(std::wstring_view path) {
  size_t sep = path.find_last_of(L"\\/");
  return std::wstring(sep == std::wstring_view::npos ? std::wstring_view() : path.substr(0, sep));
}

}  // namespace

file_handle_t& file_handle_t::operator=(file_handle_t&& other) noexcept {
  if (this != &other) {
    // Closes the handle held so far before it is overwritten, as nothing else would release it.
    Close();
    handle_ = other.handle_;
    error_ = other.error_;
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  return *this;
}

bool file_handle_t::note(bool ok) {
  // Call this straight after the operation, before another system call can replace the thread's
  // last error.
  error_ = ok ? 0 : GetLastError();
  return ok;
}

bool file_handle_t::Open(const wchar_t* path, DWORD access, DWORD share, DWORD creation, DWORD flags) {
  Close();
  const bool writable = (access & GENERIC_WRITE) != 0;
  handle_ = CreateFileW(path, access, share, nullptr, creation, flags, nullptr);
  // Only a missing folder on a write earns the second attempt; other failures keep their error for
  // note().
  if (handle_ == INVALID_HANDLE_VALUE && writable &&
      GetLastError() == static_cast<DWORD>(ERROR_PATH_NOT_FOUND) && path) {
    const std::wstring folder = folder_of(path);
    if (!folder.empty()) {
      SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
      handle_ = CreateFileW(path, access, share, nullptr, creation, flags, nullptr);
    }
  }
  return note(handle_ != INVALID_HANDLE_VALUE);
}

bool file_handle_t::OpenFound(const std::string& os_path, DWORD access, DWORD creation, DWORD flags) {
  Close();
  handle_ = platform::open_found_file(os_path, access, creation, flags);
  return note(handle_ != INVALID_HANDLE_VALUE);
}

bool file_handle_t::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  const bool closed = note(CloseHandle(handle_) != FALSE);
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

void* LoadFileW(const wchar_t* path, DWORD* size, DWORD limit) {
  file_entry_t entry;
  bool from_archive = false;
  if (!path || !FindFileEntry(path, &entry, &from_archive)) {
    LogPrintf("%s \"%s\"", "File not found.", path ? platform::wide_to_cp932(path).c_str() : "(NULL)");
    return nullptr;
  }
  // A limit only shortens the load: a 10-byte entry with limit 4 reads 4 bytes into an 8-byte
  // block.
  uint64_t length = entry.size;
  if (limit != 0 && limit < length) length = limit;
  if (length > UINT32_MAX - kTerminatorBytes) {
    // Sizes are 32-bit counts; a larger file cannot be handed over whole.
    LogPrintf("%s \"%s\"", "File too large.", platform::wide_to_cp932(path).c_str());
    return nullptr;
  }
  const auto n = static_cast<DWORD>(length);
  auto* block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, size_t{n} + kTerminatorBytes));
  if (!block) return nullptr;
  // Set before reading, so a full-length read is already terminated; a short disk read needs its
  // zeros again, right after the data.
  for (size_t i = 0; i < kTerminatorBytes; ++i) block[n + i] = 0;

  DWORD count = 0;
  bool ok;
  if (!from_archive) {
    file_handle_t file;
    ok = file.OpenFound(entry.os_path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN) &&
         file.note(ReadFile(file.get(), block, n, &count, nullptr) != FALSE);
    // A file that shrank since it was found keeps its terminator after the data.
    if (ok && count < n)
      for (size_t i = 0; i < kTerminatorBytes; ++i) block[count + i] = 0;
  } else {
    ok = ReadArchiveEntry(path, entry, block, n, &count);
  }
  // A failed read frees the block, so callers never receive partial data, though the count is
  // still reported.
  if (!ok) {
    LocalFree(block);
    block = nullptr;
  }
  if (size) *size = count;
  return block;
}

void* LoadFile(const char* path, DWORD* size, DWORD limit) {
  if (!path) return LoadFileW(nullptr, size, limit);
  return LoadFileW(platform::cp932_to_wide(path).c_str(), size, limit);
}

loaded_file_t LoadFileOwned(const wchar_t* path) {
  DWORD size = 0;
  void* block = LoadFileW(path, &size, 0);
  return loaded_file_t(block, size);
}

loaded_file_t LoadFileOwned(const char* path) {
  DWORD size = 0;
  void* block = LoadFile(path, &size, 0);
  return loaded_file_t(block, size);
}

loaded_file_t LoadFileQuietly(const char* path) {
  if (!path) return {};
  // Keeps the previous setting, so a log that was already off stays off afterwards.
  const int32_t logging = LogEnabled.exchange(0);
  loaded_file_t file = LoadFileOwned(path);
  LogEnabled = logging;
  return file;
}

bool WriteFileDirect(const wchar_t* path, const void* data, DWORD size, bool flush) {
  file_handle_t file;
  if (!file.Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)) return false;
  bool ok = true;
  const bool writes = data && size > 0;
  if (writes) {
    DWORD written = 0;
    // A call that succeeds but stores fewer bytes than asked still counts as a failure.
    ok = file.note(WriteFile(file.get(), data, size, &written, nullptr) != FALSE) && written == size;
  }
  // The one sync, only when asked: data the disk could not store shows up here.
  if (ok && flush) ok = file.note(FlushFileBuffers(file.get()) != FALSE);
  // Closed explicitly because the destructor would discard the result, and a failed close must
  // make the write fail.
  const bool closed = file.Close();
  return ok && closed;
}
