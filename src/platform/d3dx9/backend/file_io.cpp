/*
 * Reads and writes whole files through the Win32 file calls, for narrow and wide paths alike. The
 * public overloads forward to one template per direction, which picks the A or W call by the
 * character type of the path. A read fills the caller's vector; a write goes to a temporary file
 * that is then moved over the target. Apart from these, a per-thread pointer holds the name that
 * in-memory data is reported under, set and restored by scope objects.
 */
#include "platform/d3dx9/backend/file_io.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/report.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9core.h"

namespace platform::d3dx9 {
namespace {

// Only the pointer is kept, so the string must outlive the scope object that set it.
thread_local const char* source_name = nullptr;

HRESULT log_failure(const char* function, HRESULT hr, const char* reason) {
  platform::Report("%s: %s", function, reason);
  return hr;
}

HANDLE open_file(const char* path, DWORD access, DWORD disposition) {
  return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE open_file(const wchar_t* path, DWORD access, DWORD disposition) {
  return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
BOOL move_file(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING); }
BOOL move_file(const wchar_t* from, const wchar_t* to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}
BOOL delete_file(const char* path) { return DeleteFileA(path); }
BOOL delete_file(const wchar_t* path) { return DeleteFileW(path); }

class file_handle_t {
 public:
  explicit file_handle_t(HANDLE h) : h_(h) {}
  file_handle_t(const file_handle_t&) = delete;
  file_handle_t& operator=(const file_handle_t&) = delete;
  ~file_handle_t() { close(); }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // The handle is swapped out before it is closed, so the destructor's later call finds nothing
  // left to close.
  bool close() {
    if (!valid()) return true;
    return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE h_;
};

template <typename Char>
HRESULT read_whole_file(const char* function, const Char* path, std::vector<uint8_t>* bytes) {
  if (!path) return D3DERR_INVALIDCALL;
  file_handle_t file(open_file(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) return log_failure(function, D3DERR_NOTFOUND, "the file cannot be opened");
  LARGE_INTEGER size;
  // The upper bound keeps the byte count within the DWORD that ReadFile takes.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) {
    return log_failure(function, D3DXERR_INVALIDDATA, "the file size cannot be read");
  }
  bytes->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  // ReadFile may deliver less than asked, hence the loop. A read of 0 bytes means the file ended
  // early and would otherwise loop forever. An empty file skips the loop and succeeds with an
  // empty vector.
  while (done < bytes->size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &read,
                  nullptr) ||
        read == 0) {
      return log_failure(function, D3DXERR_INVALIDDATA, "the file cannot be read");
    }
    done += read;
  }
  return S_OK;
}

// Writes beside the file, then replaces it: a failed save leaves the old
// file as it was.
template <typename Char>
HRESULT write_whole_file(const char* function, const Char* path, const void* data, size_t size) {
  if (!path) return D3DERR_INVALIDCALL;
  std::basic_string<Char> temporary(path);
  // The suffix goes after the full name, "a.x" giving "a.x.tmp", so the temporary file shares the
  // target's directory.
  for (const char c : std::string(".tmp")) temporary.push_back(static_cast<Char>(c));
  bool written;
  {
    file_handle_t file(open_file(temporary.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    if (!file.valid()) return log_failure(function, E_FAIL, "the file cannot be created");
    written = true;
    size_t done = 0;
    while (written && done < size) {
      DWORD wrote = 0;
      // Pieces of at most 1 GiB keep the cast to DWORD from cutting off a larger size.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 0x40000000));
      written =
          WriteFile(file.get(), static_cast<const uint8_t*>(data) + done, chunk, &wrote, nullptr) && wrote;
      done += wrote;
    }
    // A failed close counts as a failed write. The handle must be closed before the move below,
    // since it was opened without sharing deletion.
    written = file.close() && written;
  }
  if (!written || !move_file(temporary.c_str(), path)) {
    delete_file(temporary.c_str());
    return log_failure(function, E_FAIL, "the file cannot be written");
  }
  return S_OK;
}

}  // namespace

HRESULT ReadWholeFile(const char* function, const char* path, std::vector<uint8_t>* bytes) {
  return read_whole_file(function, path, bytes);
}
HRESULT ReadWholeFile(const char* function, const wchar_t* path, std::vector<uint8_t>* bytes) {
  return read_whole_file(function, path, bytes);
}
HRESULT WriteWholeFile(const char* function, const char* path, const void* data, size_t size) {
  return write_whole_file(function, path, data, size);
}
HRESULT WriteWholeFile(const char* function, const wchar_t* path, const void* data, size_t size) {
  return write_whole_file(function, path, data, size);
}

scoped_source_name_t::scoped_source_name_t(const char* name) : previous_(source_name) {
  // A null name keeps the outer one rather than hiding it.
  if (name) source_name = name;
}

// Scopes must end in the reverse order of their creation, on the same thread, for the outer name
// to come back.
scoped_source_name_t::~scoped_source_name_t() { source_name = previous_; }

const char* MemorySourceName() { return source_name ? source_name : "(memory)"; }

}  // namespace platform::d3dx9
