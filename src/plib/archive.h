// The archive file system. Every ".pak" archive beside the executable is
// mounted at start-up; one thread per archive merges its index into one
// process-wide directory and then signals the archive's manual-reset event.
// Files are looked up on disk first, then in the directory (a loose file
// always wins; among archives the entry with the newest last-write time), and
// archive entries are read by inflating them into the caller's buffer.
//
// Lookups and reads are safe from any thread: a lookup waits until every index
// being merged is complete and then reads the directory under its lock; the
// seek and read of an entry happen under the archive lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/files.h"
#include "platform/base/win_types.h"

// Where an archive entry lies, as its lookup found it, so that reading it
// needs no second lookup. It holds while the archives stay mounted.
struct archive_place_t {
  uint64_t offset = 0;
  uint64_t packed_size = 0;
  uint32_t mounting = 0;  // which mounting of the archives it belongs to; 0: none
  uint16_t archive = 0;
};

// The result of a lookup, for disk files and archive entries alike.
template <class String>
struct basic_file_entry_t {
  String path;  // the full path searched, or the archive entry's key
  uint64_t size = 0;
  DWORD attributes = 0;
  FILETIME creation{};
  FILETIME last_access{};
  FILETIME last_write{};
  std::string os_path;    // a disk file: the system's path, for platform::open_found_file
  archive_place_t place;  // an archive entry: where it lies, for ReadArchiveEntry
};
using file_entry_t = basic_file_entry_t<std::wstring>;
using file_entry_a_t = basic_file_entry_t<std::string>;

// Mounts every archive matching a pattern (start-up passes the executable's
// folder and "*.pak"), in name order: a manual-reset event per archive, then
// OpenPakArchive with it. Stops after the first archive that cannot be
// mounted. Returns whether the last one was mounted (true when none matched).
bool MountPakArchives(const wchar_t* pattern);
// Reads and checks an archive's headers and index and starts the thread that
// merges the index; without an event, returns once the merge is done. A file
// that is not an archive or whose index is damaged is logged and not mounted,
// and its event is signalled so that nobody waits for it.
bool OpenPakArchive(const wchar_t* path, HANDLE event);
// True when every archive event is signalled (or there is none).
bool ArchivesReady();

// Disk first (a relative path is taken from the executable's folder), then the
// archive directory. `from_archive` tells where the search ended.
bool FindFileEntry(const wchar_t* path, file_entry_t* entry = nullptr, bool* from_archive = nullptr);
// The same for a byte path (code page 932); the entry's path comes back as bytes.
bool FileExists(const char* path, file_entry_a_t* entry = nullptr, bool* from_archive = nullptr);
// The directory only. Paths inside the executable's folder are taken relative
// to it; letter case does not matter; the last component may hold "*" or "?".
bool FindArchiveEntry(const wchar_t* path, file_entry_t* entry);
// Without a buffer: the entry's size in `count`. Otherwise inflates up to
// `size` bytes of the entry into `buffer`; `count` is the number asked for.
// False for a missing entry, a folder, a failed read or damaged data (logged).
bool ReadArchiveEntry(const wchar_t* path, void* buffer, DWORD size, DWORD* count);
// The same for the entry that FindFileEntry or FileExists found for `path`
// (named in the log), without looking it up again. False as well when the
// archives were unmounted since the lookup.
bool ReadArchiveEntry(const wchar_t* path, const archive_place_t& place, uint64_t size, DWORD attributes,
                      void* buffer, DWORD buffer_size, DWORD* count);
template <class String>
bool ReadArchiveEntry(const wchar_t* path, const basic_file_entry_t<String>& entry, void* buffer, DWORD size,
                      DWORD* count) {
  return ReadArchiveEntry(path, entry.place, entry.size, entry.attributes, buffer, size, count);
}

// Empties the directory and closes every archive (at exit; also between tests).
void UnmountPakArchives();
// Closes the archive events (at exit).
void CloseArchiveEvents();

// The folder that relative paths start from and that archive paths are taken
// relative to: the executable's folder unless a test names another (null
// restores it). Game form: backslashes, no trailing separator.
void SetArchiveBaseFolder(const wchar_t* folder);
std::wstring ArchiveBaseFolder();
