/*
 * Carries out the Win32 file calls on a POSIX file system. Game paths go through
 * platform::resolve_path to become the system's own paths, and the code page 932 forms convert
 * their text and pass on to the wide ones. open_os_file wraps a descriptor in a file_object_t
 * behind a handle, which the reading, writing, seeking and flushing calls look up again through
 * file_of. A search collects its matches at the start and then steps through that list. Calls that
 * add or remove an entry of a folder afterwards pass that folder to platform::forget_folder.
 */
#include "platform/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/path_map.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"

namespace {

constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 in 100 ns since 1601

// Adds signed ticks of 100 ns to the Unix epoch, so times before 1970 work too: -1 s and 500000000
// ns give -10000000 + 5000000 = -5000000 ticks, half a second before it.
FILETIME filetime_from(const statx_timestamp& t) {
  int64_t ticks = static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
  return platform::make_filetime(static_cast<uint64_t>(static_cast<int64_t>(kFiletimeUnixEpoch) + ticks));
}

struct file_info_t {
  DWORD attributes = 0;
  uint64_t size = 0;
  FILETIME creation{}, last_access{}, last_write{};
};

// Follows symbolic links, so a link whose target is gone fails like a missing file. The caller
// sets the last error; this only returns false.
bool stat_info(const std::string& os_path, file_info_t* info) {
  struct statx st;
  if (statx(AT_FDCWD, os_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
  const bool folder = S_ISDIR(st.stx_mode);
  info->attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Read-only reflects the owner's write permission bit alone, not whether this process could
  // write the file.
  if (!(st.stx_mode & S_IWUSR)) info->attributes |= FILE_ATTRIBUTE_READONLY;
  info->size = folder ? 0 : st.stx_size;
  info->last_write = filetime_from(st.stx_mtime);
  info->last_access = filetime_from(st.stx_atime);
  // Not every file system records a creation time; the mask tells whether this one did, and the
  // last write time stands in otherwise.
  info->creation = (st.stx_mask & STATX_BTIME) ? filetime_from(st.stx_btime) : info->last_write;
  return true;
}

// Owns the descriptor and closes it when the last shared pointer to the object goes. The writable
// flag keeps the access the caller asked for, which can be less than the descriptor allows.
class file_object_t : public platform::kernel_object_t {
 public:
  file_object_t(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~file_object_t() override { ::close(fd_); }
  int fd() const { return fd_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  bool writable_;
};

class search_object_t : public platform::kernel_object_t {
 public:
  // Keeps CloseHandle from ending a search; FindClose is the call that releases one.
  bool closed_by_close_handle() const override { return false; }
  // The complete result, taken when the search began: later changes on the disk do not show.
  // `next` is the index FindNextFileW hands out next, and the search has ended when it reaches the
  // size.
  std::vector<WIN32_FIND_DATAW> matches;
  size_t next = 0;
};

// The returned pointer keeps the descriptor open until the calling function is done, even if
// another thread closes the handle meanwhile. On null the last error is already set, so callers
// just return.
std::shared_ptr<file_object_t> file_of(HANDLE handle) {
  auto file = platform::lookup_handle_as<file_object_t>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

bool has_wildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

// Splits a game path at its last separator.
void split_game_path(std::wstring_view path, std::wstring_view* folder, std::wstring_view* name) {
  // Either slash separates. "data\*.txt" gives "data\" and "*.txt"; "*.txt" alone gives an empty
  // folder; "data\" gives an empty name, which search refuses.
  size_t sep = path.find_last_of(L"\\/");
  if (sep == std::wstring_view::npos) {
    *folder = std::wstring_view();
    *name = path;
  } else {
    *folder = path.substr(0, sep + 1);  // keeps the separator: "\" alone is the root
    *name = path.substr(sep + 1);
  }
}

void fill_find_data(const file_info_t& info, std::wstring_view name, WIN32_FIND_DATAW* data) {
  // Clearing the record first also terminates the name, since at most MAX_PATH - 1 characters are
  // copied below; a longer name is cut.
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = info.attributes;
  // A dot name is this system's hidden entry.
  if (!name.empty() && name[0] == L'.') data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  data->ftCreationTime = info.creation;
  data->ftLastAccessTime = info.last_access;
  data->ftLastWriteTime = info.last_write;
  // The size is split into two 32-bit halves: 0x100000005 bytes become high 1 and low 5.
  data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info.size);
  size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::copy_n(name.data(), n, data->cFileName);
}

// Windows matches a name without a dot as if it ended in one, so "*.*" finds
// "README".
bool search_match(std::wstring_view pattern, std::wstring_view name) {
  if (platform::wildcard_match(pattern, name)) return true;
  // Only names without a dot get the second try. Otherwise "a.txt" would be tried as "a.txt." and
  // the pattern "*." would find it.
  if (name.find(L'.') != std::wstring_view::npos) return false;
  std::wstring dotted(name);
  dotted.push_back(L'.');
  return platform::wildcard_match(pattern, dotted);
}

// All matches of a pattern, or none (the last error tells why).
std::vector<WIN32_FIND_DATAW> search(std::wstring_view pattern, bool first_only, std::string* first_os_path) {
  // The folder part is resolved as it stands, so wildcards count only in the last component.
  // `first_os_path` may be null and is written only when something matches; `first_only` ends the
  // listing at the first match.
  std::vector<WIN32_FIND_DATAW> found;
  std::wstring_view folder, name;
  split_game_path(pattern, &folder, &name);
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return found;
  }
  // Without a wildcard no listing is needed: the path is resolved directly and yields at most one
  // entry.
  if (!has_wildcard(name)) {
    auto resolved = platform::resolve_path(pattern);
    file_info_t info;
    if (!resolved.exists || !stat_info(resolved.path, &info)) {
      SetLastError(resolved.folder_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
      return found;
    }
    // The reported name is the last component of the resolved path, so the caller sees the name as
    // the system has it rather than as it was typed.
    std::string_view os_name = resolved.path;
    if (size_t slash = os_name.find_last_of('/'); slash != std::string_view::npos)
      os_name.remove_prefix(slash + 1);
    found.emplace_back();
    fill_find_data(info, platform::utf8_to_wide(os_name), &found.back());
    if (first_os_path) *first_os_path = std::move(resolved.path);
    return found;
  }
  // A pattern without a folder part searches the current directory.
  std::string os_folder = ".";
  if (!folder.empty()) {
    auto resolved = platform::resolve_path(folder);
    if (!resolved.exists) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return found;
    }
    os_folder = resolved.path;
  }
  auto listing = platform::list_folder(os_folder);
  if (!listing) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return found;
  }
  for (const auto& entry : listing->entries) {
    std::wstring wide = platform::utf8_to_wide(entry.name);
    if (!search_match(name, wide)) continue;
    // Entries of the current directory keep their bare name, and a folder that already ends in a
    // slash, such as "/", gets no second one.
    std::string os_path =
        os_folder == "." ? entry.name : os_folder + (os_folder.back() == '/' ? "" : "/") + entry.name;
    file_info_t info;
    if (!stat_info(os_path, &info)) continue;  // removed since it was listed
    if (found.empty() && first_os_path) *first_os_path = os_path;
    found.emplace_back();
    fill_find_data(info, wide, &found.back());
    if (first_only) break;
  }
  // Set only when nothing matched; with matches the last error is left alone, and FindFirstFileW
  // sets success itself.
  if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return found;
}

// Everything but the name carries over unchanged. The limit for the converted name counts bytes,
// of which a character can take two in code page 932.
void to_find_data_a(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  std::memset(a, 0, sizeof *a);
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  std::string name = platform::wide_to_cp932(w.cFileName);
  std::copy_n(name.data(), std::min<size_t>(name.size(), MAX_PATH - 1), a->cFileName);
}

// Null becomes an empty string. Callers that pass the result's c_str() must do so within the same
// full expression, since the temporary string dies at its end.
std::wstring wide(const char* text) { return text ? platform::cp932_to_wide(text) : std::wstring(); }

// Syncing a folder puts its entries on the disk, which syncing a file does not promise for the
// file's name.
bool sync_folder(const std::string& os_folder) {
  int fd = ::open(os_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Copies a file's bytes for a move across file systems; `sync` puts the copy
// on the disk before the source goes (a move written through).
bool copy_file_bytes(const std::string& from, const std::string& to, bool sync) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // close may change errno, so the reason of the failed open is kept across it.
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    // A signal that interrupts the call is no failure; the read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take less than it was given: if 40000 of 65536 bytes went out, the next round
    // writes the remaining 25536 from buffer + 40000.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // Saved before the sync and close calls below can overwrite it.
  int e = ok ? 0 : errno;
  if (ok && sync && ::fsync(out) != 0) {
    ok = false;
    e = errno;
  }
  // Some file systems report a failed write only at close, so the copy counts as complete only
  // after this succeeds. MoveFileExW deletes the source on that word.
  if (::close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(to.c_str());
    // A write that took nothing may leave no error code; EIO makes sure the caller finds a failure
    // in errno.
    errno = e ? e : EIO;
  }
  return ok;
}

}  // namespace

namespace {

// CreateFileW past the game path: the system's path, whether something was
// found there, and the caller's access, creation and flags.
HANDLE open_os_file(const std::string& os_path, bool exists, DWORD access, DWORD creation, DWORD flags) {
  // The creation mode picks the open flags: CREATE_NEW relies on O_EXCL to fail on an existing
  // file in one step, while OPEN_EXISTING and TRUNCATE_EXISTING leave O_CREAT out and so fail on a
  // missing one.
  const bool writable = (access & GENERIC_WRITE) != 0;
  int os_flags = O_CLOEXEC;
  switch (creation) {
    case CREATE_NEW:
      os_flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      os_flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      os_flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      os_flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // With O_DSYNC each write returns only once its data has reached the disk.
  if (flags & FILE_FLAG_WRITE_THROUGH) os_flags |= O_DSYNC;
  // Truncation needs write access on POSIX.
  const bool readable = (access & GENERIC_READ) != 0 || !writable;
  // Truncating without GENERIC_WRITE therefore opens the descriptor for both reading and writing;
  // WriteFile still refuses such a handle, because the object is made with writable false.
  if (writable || (os_flags & O_TRUNC))
    os_flags |= readable ? O_RDWR : O_WRONLY;
  else
    os_flags |= O_RDONLY;

  int fd = ::open(os_path.c_str(), os_flags, 0666);
  if (fd < 0) {
    // A file that was not there when the path was resolved is reported as not found. One that was
    // seen but has vanished since goes through the general errno mapping.
    int e = errno;
    if (e == ENOENT && !exists)
      SetLastError(ERROR_FILE_NOT_FOUND);
    else if (e == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      platform::set_last_error_from_errno(e);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // POSIX opens a folder for reading without complaint, so it has to be turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Reached only after the open succeeded, so a file that did not exist before has just been
  // created in this folder.
  if (!exists) platform::forget_folder(platform::os_parent(os_path));
  if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  HANDLE handle = platform::register_handle(std::make_shared<file_object_t>(fd, writable));
  if (!handle) return INVALID_HANDLE_VALUE;  // the object closed the descriptor
  // Success also sets the last error: with CREATE_ALWAYS or OPEN_ALWAYS, ERROR_ALREADY_EXISTS
  // beside a good handle tells the caller that the file was there before.
  SetLastError((creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) && exists ? ERROR_ALREADY_EXISTS
                                                                                : ERROR_SUCCESS);
  return handle;
}

}  // namespace

// The share mode, security attributes and template file are ignored, so an open handle does not
// keep others from opening the same file.
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation,
                   DWORD flags, HANDLE) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto resolved = platform::resolve_path(path);
  // Sorted out before opening, since open answers ENOENT for a missing folder and a missing file
  // alike.
  if (resolved.folder_missing) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return open_os_file(resolved.path, resolved.exists, access, creation, flags);
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE template_file) {
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide(path).c_str(), access, share, security, creation, flags, template_file);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped) {
  if (read) *read = 0;
  // Overlapped transfers are refused; a null buffer is accepted only for a size of zero.
  if (overlapped || (!buffer && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto file = file_of(handle);
  if (!file) return FALSE;
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  // Repeats short reads until the request is filled or the file ends. With 30 bytes left, a
  // request for 100 returns TRUE and a count of 30; the next one returns TRUE and 0, which is how
  // a caller recognises the end.
  while (done < size) {
    ssize_t n = ::read(file->fd(), out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error have moved the file position, so their count is still
      // reported.
      if (read) *read = done;
      platform::set_last_error_from_errno(errno);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
  if (written) *written = 0;
  if (overlapped || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto file = file_of(handle);
  if (!file) return FALSE;
  // Checked against the access asked for at opening, not against the descriptor, which may allow
  // writing just because the file was truncated.
  if (!file->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const auto* in = static_cast<const char*>(data);
  DWORD done = 0;
  // A short write continues after the bytes already taken. On an error the count so far is
  // reported along with the failure.
  while (done < size) {
    ssize_t n = ::write(file->fd(), in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      platform::set_last_error_from_errno(errno);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

// The new position is optional for the caller and is stored only on success.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method) {
  auto file = file_of(handle);
  if (!file) return FALSE;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A target before the start is refused without moving, as on the system.
  off_t base = 0;
  // Moves by nothing, just to learn the current position. For FILE_BEGIN the base stays 0.
  if (whence == SEEK_CUR) base = ::lseek(file->fd(), 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st;
    // Takes -1 on failure, as lseek does, so one check below covers both with errno still set.
    base = fstat(file->fd(), &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  // With the position at 4, a distance of -10 is refused because 10 > 4, while -4 lands on 0 and
  // is allowed. A target past the end is no error either; the file grows only when something is
  // written there.
  if (distance.QuadPart < 0 && -distance.QuadPart > base) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  off_t position = ::lseek(file->fd(), static_cast<off_t>(distance.QuadPart), whence);
  if (position < 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  if (new_position) new_position->QuadPart = position;
  // Needed by SetFilePointer: position 0x1FFFFFFFF has the low half 0xFFFFFFFF, the same as its
  // failure value, and only the last error then tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distance_high, DWORD method) {
  LARGE_INTEGER move;
  // With a high half the two are joined as unsigned 32-bit parts, so a negative low half cannot
  // spill into the high one: high -1 and low -16 give 0xFFFFFFFFFFFFFFF0, which is -16. Without it
  // the distance is a signed 32-bit number.
  if (distance_high)
    move.QuadPart = static_cast<LONGLONG>((uint64_t(uint32_t(*distance_high)) << 32) | uint32_t(distance));
  else
    move.QuadPart = distance;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle, move, &position, method)) return INVALID_SET_FILE_POINTER;
  if (distance_high) *distance_high = position.HighPart;
  return position.LowPart;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  auto file = file_of(handle);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd(), &st) != 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* size_high) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (size_high) *size_high = static_cast<DWORD>(size.HighPart);
  // A file of 4294967295 bytes returns the same value as a failure; the cleared last error marks
  // it as a real size.
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = file_of(handle);
  if (!file) return FALSE;
  // A handle opened without write access is refused before anything is synced.
  if (!file->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::fsync(file->fd()) != 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(const wchar_t* path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  auto resolved = platform::resolve_path(path);
  if (!resolved.exists) {
    SetLastError(resolved.folder_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  struct stat st;
  // Folders are refused here with a fixed error instead of whatever unlink would give. stat
  // follows links, so a link to a folder is refused as well.
  if (stat(resolved.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(resolved.path.c_str()) != 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  platform::forget_folder(platform::os_parent(resolved.path));
  return TRUE;
}

// Null is passed on as null, and the wide form then sets the error. The converted string lives
// until the call returns.
BOOL DeleteFileA(const char* path) { return DeleteFileW(path ? wide(path).c_str() : nullptr); }

BOOL MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
  if (!from || !*from || !to || !*to) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  auto source = platform::resolve_path(from);
  if (!source.exists) {
    SetLastError(source.folder_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto target = platform::resolve_path(to);
  if (target.folder_missing) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat st;
  // A folder as the target is refused even when replacing is allowed.
  if (target.exists && stat(target.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  // RENAME_NOREPLACE makes the system check and move in one step, so a target created after the
  // path was resolved is still not overwritten.
  int result =
      replace ? ::rename(source.path.c_str(), target.path.c_str())
              : ::renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE);
  if (result != 0 && !replace && errno == EINVAL) {
    // The file system cannot refuse atomically; check, then move.
    if (::access(target.path.c_str(), F_OK) == 0) {
      errno = EEXIST;
    } else {
      result = ::rename(source.path.c_str(), target.path.c_str());
    }
  }
  // rename cannot cross file systems. Only callers that allow copying get the fallback; for others
  // EXDEV is reported below.
  if (result != 0 && errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
    // Checked again because the copy truncates whatever it finds at the target. The source is
    // removed only after the copy has fully succeeded.
    if (!replace && ::access(target.path.c_str(), F_OK) == 0) {
      errno = EEXIST;
    } else if (copy_file_bytes(source.path, target.path, (flags & MOVEFILE_WRITE_THROUGH) != 0)) {
      ::unlink(source.path.c_str());
      result = 0;
    }
  }
  if (result != 0) {
    // errno comes from whichever step failed last, including the EEXIST set by hand above.
    int e = errno;
    if (e == EEXIST || e == ENOTEMPTY)
      SetLastError(ERROR_ALREADY_EXISTS);
    else
      platform::set_last_error_from_errno(e);
    return FALSE;
  }
  const std::string source_folder = platform::os_parent(source.path);
  const std::string target_folder = platform::os_parent(target.path);
  platform::forget_folder(source_folder);
  platform::forget_folder(target_folder);
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // The move is on disk once both folders are.
    bool ok = sync_folder(target_folder);
    // The second sync stands before `&& ok` so that it runs even if the first one failed.
    if (source_folder != target_folder) ok = sync_folder(source_folder) && ok;
    if (!ok) {
      platform::set_last_error_from_errno(errno);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  return MoveFileExW(from ? wide(from).c_str() : nullptr, to ? wide(to).c_str() : nullptr, flags);
}

DWORD GetFileAttributesW(const wchar_t* path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  auto resolved = platform::resolve_path(path);
  file_info_t info;
  // A file that vanishes between resolving and reading its attributes counts as not found.
  if (!resolved.exists || !stat_info(resolved.path, &info)) {
    SetLastError(resolved.folder_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

DWORD GetFileAttributesA(const char* path) { return GetFileAttributesW(path ? wide(path).c_str() : nullptr); }

BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  auto resolved = platform::resolve_path(path);
  // Any entry of that name counts, a file as well as a folder; SHCreateDirectoryExW looks at the
  // attributes to tell them apart.
  if (resolved.exists) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // Only the last component is created; the folders above it must exist already.
  if (resolved.folder_missing) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::mkdir(resolved.path.c_str(), 0777) != 0) {
    platform::set_last_error_from_errno(errno);
    return FALSE;
  }
  platform::forget_folder(platform::os_parent(resolved.path));
  return TRUE;
}

BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES security) {
  return CreateDirectoryW(path ? wide(path).c_str() : nullptr, security);
}

// Returns the error code itself instead of TRUE or FALSE, with ERROR_SUCCESS when the whole path
// was made.
int SHCreateDirectoryExW(void*, const wchar_t* path, const SECURITY_ATTRIBUTES*) {
  if (!path || !*path) return ERROR_BAD_PATHNAME;
  std::wstring_view full(path);
  while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/')) full.remove_suffix(1);
  auto resolved = platform::resolve_path(full);
  if (resolved.exists) {
    struct stat st;
    // An existing folder and an existing file of that name give different codes, though neither is
    // success.
    return stat(resolved.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS
                                                                        : ERROR_FILE_EXISTS;
  }
  // Create each missing folder from the top down.
  for (size_t pos = 0; pos <= full.size();) {
    size_t sep = full.find_first_of(L"\\/", pos);
    if (sep == std::wstring_view::npos) sep = full.size();
    // Doubled or leading separators make an empty component, which is skipped. For "a\b\\c" the
    // parts tried are "a", "a\b" and "a\b\\c".
    if (sep > pos) {
      std::wstring part(full.substr(0, sep));
      if (!CreateDirectoryW(part.c_str(), nullptr)) {
        DWORD error = GetLastError();
        // A part that exists already is fine, also when someone else made it meanwhile, as long as
        // it is a folder; a file in the way ends the walk. Folders made before a failure stay.
        if (error != static_cast<DWORD>(ERROR_ALREADY_EXISTS)) return static_cast<int>(error);
        DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
          return ERROR_PATH_NOT_FOUND;
      }
    }
    pos = sep + 1;
  }
  return ERROR_SUCCESS;
}

// `out` must have room for MAX_PATH characters. A nonzero `unique` only forms a name, without
// creating or checking a file; zero creates an empty file under a free number.
UINT GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, UINT unique, wchar_t* out) {
  if (!folder || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring_view pre = prefix ? std::wstring_view(prefix) : std::wstring_view();
  pre = pre.substr(0, 3);
  std::wstring path;
  UINT number = unique;
  if (unique != 0) {
    wchar_t hex[9];
    // Only the low 16 bits enter the name, yet the full number is returned: 0x12345 gives
    // "2345.TMP" and returns 0x12345.
    std::swprintf(hex, 9, L"%X", unique & 0xFFFFu);
    path = std::wstring(folder);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
    path += std::wstring(pre) + hex + L".TMP";
  } else {
    if (!platform::create_unique_file(folder, pre, &path)) return 0;
    size_t dot = path.rfind(L'.');
    // Reads the number back from between the prefix and the last dot: "tmp\abc1F.TMP" with prefix
    // "abc" leaves "1F", so 31 is returned.
    size_t start = path.find_last_of(L"\\/") + 1 + pre.size();
    number = static_cast<UINT>(std::wcstoul(path.substr(start, dot - start).c_str(), nullptr, 16));
  }
  // At most 259 characters fit beside the terminator. The file just created is deleted first, and
  // the error is set after that so the deletion cannot replace it.
  if (path.size() >= MAX_PATH) {
    if (unique == 0) DeleteFileW(path.c_str());
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::copy(path.begin(), path.end(), out);
  out[path.size()] = 0;
  return number;
}

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto object = std::make_shared<search_object_t>();
  object->matches = search(pattern, false, nullptr);
  // search has already set the last error, and no handle is made for an empty result.
  if (object->matches.empty()) return INVALID_HANDLE_VALUE;
  *data = object->matches[0];
  // The first match goes out with the handle, so FindNextFileW continues with the second.
  object->next = 1;
  HANDLE handle = platform::register_handle(object);
  if (!handle) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW(wide(pattern).c_str(), &found);
  // The caller's record is written only when the search found something.
  if (handle != INVALID_HANDLE_VALUE) to_find_data_a(found, data);
  return handle;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  auto object = platform::lookup_handle_as<search_object_t>(handle);
  if (!object || !data) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The index stays at the end, so further calls keep answering ERROR_NO_MORE_FILES.
  if (object->next >= object->matches.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = object->matches[object->next++];
  return TRUE;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  // Has to be tested here: the wide call gets a local record, so it would not notice the null and
  // would use up a match.
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WIN32_FIND_DATAW found;
  if (!FindNextFileW(handle, &found)) return FALSE;
  to_find_data_a(found, data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) { return platform::release_handle_as<search_object_t>(handle) ? TRUE : FALSE; }

namespace platform {

// Finds a single entry without opening a search handle. `os_path` receives the system path that
// open_found_file can take without resolving it again.
bool find_first_file(std::wstring_view pattern, WIN32_FIND_DATAW* data, std::string* os_path) {
  auto found = search(pattern, true, os_path);
  if (found.empty()) return false;
  if (data) *data = found[0];
  return true;
}

HANDLE open_found_file(const std::string& os_path, DWORD access, DWORD creation, DWORD flags) {
  if (os_path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Passing true for `exists` means the folder is not reported as changed, and a file that has
  // vanished since gets the general errno mapping.
  return open_os_file(os_path, true, access, creation, flags);
}

bool create_unique_file(std::wstring_view folder, std::wstring_view prefix, std::wstring* path) {
  // The start value differs between runs and processes to avoid collisions, and the atomic step
  // gives threads different numbers. What guarantees a free name is CREATE_NEW below, not the
  // counter.
  static std::atomic<uint32_t> counter{static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ static_cast<uint32_t>(::getpid()))};
  std::wstring base(folder);
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base.push_back(L'\\');
  base.append(prefix);
  // The 16-bit numbers of the system's form; a full range of tries before
  // giving up on a folder crowded with them.
  for (uint32_t tries = 0; tries < 0x10000; ++tries) {
    uint32_t number = counter.fetch_add(1) & 0xFFFFu;
    // Zero is skipped because GetTempFileNameW returns the number and uses 0 for failure.
    if (number == 0) continue;
    wchar_t hex[8];
    std::swprintf(hex, 8, L"%X", number);
    std::wstring candidate = base + hex + L".TMP";
    HANDLE h =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // The empty file stays behind to hold the name for the caller, who has to delete it.
      CloseHandle(h);
      *path = std::move(candidate);
      return true;
    }
    DWORD error = GetLastError();
    // Only a name already taken is worth another number; any other error would come back on each
    // try, so it ends the search.
    if (error != static_cast<DWORD>(ERROR_FILE_EXISTS) && error != static_cast<DWORD>(ERROR_ALREADY_EXISTS)) {
      // A missing or unwritable folder: the system reports the folder.
      if (error == static_cast<DWORD>(ERROR_PATH_NOT_FOUND) ||
          error == static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        SetLastError(ERROR_DIRECTORY);
      return false;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

}  // namespace platform
