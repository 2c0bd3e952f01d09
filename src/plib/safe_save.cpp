#include "plib/safe_save.h"

#include <string>

#include "platform/base/files.h"
#include "platform/base/last_error.h"
#include "plib/file_load.h"

namespace {

// The folder part of a path without its trailing separator; empty for a bare
// name (the current folder).
std::wstring folder_of(std::wstring_view path) {
  size_t sep = path.find_last_of(L"\\/");
  if (sep == std::wstring_view::npos) return std::wstring();
  if (sep == 0) return std::wstring(path.substr(0, 1));  // the root
  return std::wstring(path.substr(0, sep));
}

bool exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Writing in place is safe only where there is no old content to lose; a
// failed write then removes what it left.
bool write_new_target(const wchar_t* path, const void* data, DWORD size, bool flush) {
  if (exists(path)) return false;
  if (WriteFileDirect(path, data, size, flush)) return true;
  DeleteFileW(path);
  return false;
}

}  // namespace

bool SaveFileSafely(const wchar_t* path, const void* data, DWORD size, bool flush) {
  if (!path || !*path) return false;
  if (size == 0) return WriteFileDirect(path, data, 0, flush);

  const std::wstring folder = folder_of(path);
  std::wstring temp;
  if (!platform::create_unique_file(folder, L"KES", &temp)) {
    // A folder that does not exist yet is made; then the temporary file again.
    if (folder.empty() || SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS ||
        !platform::create_unique_file(folder, L"KES", &temp))
      return write_new_target(path, data, size, flush);
  }

  file_handle_t file;
  if (!file.Open(temp.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)) {
    DeleteFileW(temp.c_str());
    return write_new_target(path, data, size, flush);
  }
  bool ok = true;
  if (data) {
    DWORD written = 0;
    ok = WriteFile(file.get(), data, size, &written, nullptr) != FALSE && written == size;
  }
  // A durable save costs two syncs and no more: the temporary file's data
  // (a write the disk could not hold fails here, before it may replace
  // anything), then the folder once the move is made (MOVEFILE_WRITE_THROUGH).
  // A crash at any instant leaves the old target or the whole new one.
  if (ok && flush) ok = FlushFileBuffers(file.get()) != FALSE;
  ok = file.Close() && ok;
  DWORD move_flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
  if (flush) move_flags |= MOVEFILE_WRITE_THROUGH;
  if (!ok || !MoveFileExW(temp.c_str(), path, move_flags)) {
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    SetLastError(error);
    return false;
  }
  return true;
}
