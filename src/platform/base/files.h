// Files and folders with the system's calling contract, over POSIX. Paths are
// game paths (backslashes, any letter case; byte paths in code page 932) and
// are mapped to OS paths by platform/path_map.h. Share modes are accepted and
// not enforced; there is no overlapped I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/base/threads.h"
#include "platform/base/win_types.h"

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};

struct OVERLAPPED;

constexpr DWORD MAX_PATH = 260;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  wchar_t cFileName[MAX_PATH];
  wchar_t cAlternateFileName[14];
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Opening a folder fails with ERROR_ACCESS_DENIED. A missing folder in the
// path gives ERROR_PATH_NOT_FOUND, a missing file ERROR_FILE_NOT_FOUND. After
// CREATE_ALWAYS or OPEN_ALWAYS the last error tells whether the file existed
// (ERROR_ALREADY_EXISTS) or not (0).
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE template_file);
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE template_file);
// Reads until `size` bytes or the end of the file; overlapped must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, DWORD* written, OVERLAPPED* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* size_high);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Fails with ERROR_ACCESS_DENIED on a handle opened without write access.
BOOL FlushFileBuffers(HANDLE file);

BOOL DeleteFileW(const wchar_t* path);
BOOL DeleteFileA(const char* path);
BOOL MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags);
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
DWORD GetFileAttributesW(const wchar_t* path);
DWORD GetFileAttributesA(const char* path);
BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES security);
// Creates every missing folder of the path. ERROR_SUCCESS, ERROR_ALREADY_EXISTS
// when the folder was there, or the failure's code.
int SHCreateDirectoryExW(void* window, const wchar_t* path, const SECURITY_ATTRIBUTES* security);
// Makes "<folder>\<first three characters of prefix><hex number>.TMP"; with a
// unique number of 0 it picks a number whose file does not exist and creates
// the file. `out` holds MAX_PATH characters. Returns the number, 0 on failure.
UINT GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, UINT unique, wchar_t* out);

// Searches: the first entry matching the last component of the pattern ("*"
// and "?" allowed) in the folder named by the rest, in the order of the
// names' upper case. "." and ".." are not reported. Close with FindClose.
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

namespace platform {

constexpr uint64_t filetime_value(const FILETIME& t) {
  return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}
constexpr FILETIME make_filetime(uint64_t value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The first match of a search without a search handle (the existence tests
// call this for every lookup). `os_path`, when given, receives the system's
// path of the match, which open_found_file opens without resolving the game
// path a second time.
bool find_first_file(std::wstring_view pattern, WIN32_FIND_DATAW* data, std::string* os_path = nullptr);
// Opens a file by the system's path find_first_file gave, with CreateFileW's
// access, creation and flags and its errors (a folder: ERROR_ACCESS_DENIED;
// a file gone since: ERROR_FILE_NOT_FOUND).
HANDLE open_found_file(const std::string& os_path, DWORD access, DWORD creation, DWORD flags);

// Creates a new empty file "<folder>\<prefix><hex number>.TMP" with a number
// whose file did not exist, and gives its game path. No length limit (unlike
// GetTempFileNameW's MAX_PATH buffer). An empty folder is the current one.
bool create_unique_file(std::wstring_view folder, std::wstring_view prefix, std::wstring* path);

}  // namespace platform
