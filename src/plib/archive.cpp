/*
 * Mounts pak archives, merges their indexes on background threads into one directory tree, and
 * answers lookups and reads through one process-wide service object. Opening checks an archive's
 * index on the calling thread, gives the archive a number and hands the unpacked index to a thread
 * for merging. A lookup waits for pending merges, searches the tree under the directory lock and
 * returns a place. A read takes that place to the archive lock, which guards the file handles, the
 * read buffer and the inflater. Code that needs both locks takes the directory lock first.
 */
#include "plib/archive.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/path_map.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/base/threads.h"
#include "plib/archive_directory.h"
#include "plib/archive_format.h"
#include "plib/critical_section.h"
#include "plib/log.h"

namespace {

using plovik::pak::directory_tree_t;
using plovik::pak::record_t;

// The seek and read of one archive file.
class handle_source_t : public plovik::pak::source_t {
 public:
  // The handle and the error slot are borrowed from an open_archive_t, which must outlive the
  // source.
  handle_source_t(HANDLE file, uint64_t size, DWORD* error) : file_(file), size_(size), error_(error) {}
  uint64_t size() const override { return size_; }
  // Moves the handle's one file position and then reads, so two callers must not interleave on the
  // same handle. Reads of mounted archives hold the archive lock; open reads before the archive is
  // in archives_, where nobody else can reach it.
  bool read_at(uint64_t offset, void* out, size_t count) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (count > UINT32_MAX || !SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, out, static_cast<DWORD>(count), &read, nullptr)) {
      *error_ = GetLastError();
      return false;
    }
    // ReadFile succeeds with fewer bytes at the end of the file, so a short read is made an error
    // here: asking for 100 bytes with 40 left gives read = 40 and ERROR_HANDLE_EOF.
    if (read != count) {
      *error_ = ERROR_HANDLE_EOF;
      return false;
    }
    return true;
  }

 private:
  HANDLE file_;
  uint64_t size_;
  DWORD* error_;
};

// Owns the file handle and closes it on destruction. Copying is deleted because two copies would
// close the same handle twice.
struct open_archive_t {
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = 0;  // of the last failed operation on the file
  uint64_t size = 0;
  plovik::pak::file_header_t file_header{};
  plovik::pak::index_header_t index_header{};
  uint64_t data_base = 0;

  open_archive_t() = default;
  open_archive_t(const open_archive_t&) = delete;
  open_archive_t& operator=(const open_archive_t&) = delete;
  ~open_archive_t() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

std::string bytes_of(const std::wstring& text) { return platform::wide_to_cp932(text); }

class archive_service_t;

// What a merging thread needs, allocated by open and freed by index_thread. The event is only
// signalled through it, not closed with it.
struct index_job_t {
  archive_service_t* service;
  std::vector<uint8_t> unpacked;
  uint32_t top_count;
  uint16_t archive;
  HANDLE event;
};

class archive_service_t {
 public:
  archive_service_t() : read_buffer_(plovik::pak::kReadPieceSize) {}
  ~archive_service_t() {
    unmount();
    close_events();
  }

  bool open(const wchar_t* path, HANDLE event);
  bool ready();
  bool find_entry(const wchar_t* path, file_entry_t* entry);
  bool read_entry(const wchar_t* path, void* buffer, DWORD size, DWORD* count);
  bool read_place(const wchar_t* path, const archive_place_t& place, uint64_t entry_size, DWORD attributes,
                  void* buffer, DWORD size, DWORD* count);
  void unmount();
  void close_events();
  // Hands the event over to the service: ready tests it from now on and close_events closes it.
  void add_event(HANDLE event) {
    critical_section_t::scoped_t lock(archive_lock_);
    events_.push_back(event);
  }

  // The flag is kept apart from the text so that an empty folder name still counts as an override,
  // while null goes back to the executable's folder. Clearing base_known_ makes the next
  // base_locked work both forms out again.
  void set_base_folder(const wchar_t* folder) {
    critical_section_t::scoped_t lock(directory_lock_);
    base_override_ = folder ? std::wstring(folder) : std::wstring();
    has_override_ = folder != nullptr;
    base_known_ = false;
  }
  std::wstring base_folder() {
    critical_section_t::scoped_t lock(directory_lock_);
    return base_locked();
  }

  static DWORD WINAPI index_thread(LPVOID parameter);

 private:
  // Waits until no index merge is pending; lookups made while the indexes
  // load get the complete directory rather than whatever was merged so far.
  void wait_for_indexes() {
    // The usual case once start-up is over: nothing is pending and the mutex is not touched. The
    // acquire load pairs with the decrement in index_done.
    if (pending_.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(pending_mutex_);
    pending_done_.wait(lock, [this] { return pending_.load(std::memory_order_acquire) == 0; });
  }
  void index_done() {
    // The count drops under the mutex so that a waiter cannot test it, find it nonzero and then
    // miss the notification before it sleeps.
    std::lock_guard lock(pending_mutex_);
    pending_.fetch_sub(1, std::memory_order_acq_rel);
    pending_done_.notify_all();
  }
  const std::wstring& base_locked();
  // The node's record and where it lies for a path; under the directory lock.
  bool lookup(const wchar_t* path, record_t* record, archive_place_t* place, std::wstring* key);

  critical_section_t directory_lock_;
  critical_section_t archive_lock_;
  directory_tree_t tree_;                                  // directory lock
  // The position in this vector is the archive number kept in tree nodes and places, so elements
  // must not shift while the tree refers to them.
  std::vector<std::unique_ptr<open_archive_t>> archives_;  // archive lock
  std::vector<uint8_t> read_buffer_;                       // archive lock
  plovik::pak::inflater_t inflater_;                       // archive lock
  std::vector<HANDLE> events_;                             // archive lock
  // Counts unmountings, so that a place found before one is not read after
  // it; changed under both locks.
  uint32_t mounting_ = 1;

  std::atomic<int> pending_{0};
  std::mutex pending_mutex_;
  std::condition_variable pending_done_;

  // The executable's folder (or a test's), plain and upper-cased; directory lock.
  bool base_known_ = false;
  bool has_override_ = false;
  std::wstring base_override_;
  std::wstring base_;
  std::wstring base_upper_;
};

// Built on first use; its destructor at exit unmounts the archives and closes the events.
archive_service_t& service() {
  static archive_service_t instance;
  return instance;
}

// Works out the base folder once and keeps it until set_base_folder; the caller holds the
// directory lock. An executable path of "C:\game\a.exe" is cut at the last separator to "C:\game",
// with "C:\GAME" as the form that lookup compares against.
const std::wstring& archive_service_t::base_locked() {
  if (!base_known_) {
    if (has_override_) {
      base_ = base_override_;
    } else {
      base_ = platform::game_path_from_os(platform::executable_path());
      size_t sep = base_.find_last_of(L"\\/");
      base_.resize(sep == std::wstring::npos ? 0 : sep);
    }
    while (!base_.empty() && (base_.back() == L'\\' || base_.back() == L'/')) base_.pop_back();
    base_upper_ = base_;
    for (auto& c : base_upper_) c = c == L'/' ? L'\\' : platform::upper_wide(c);
    base_known_ = true;
  }
  return base_;
}

// Validates the archive, gives it a number, then has its index merged by index_thread. On an early
// failure the unique_ptr closes the file, and fail signals the event.
bool archive_service_t::open(const wchar_t* path, HANDLE event) {
  const std::wstring name = path ? path : L"";
  auto fail = [&](const char* why) {
    LogPrintf("%s: %s \"%s\"", "OpenPakArchive", why, bytes_of(name).c_str());
    if (event) SetEvent(event);  // nobody must wait for an archive that will never index
    return false;
  };
  auto archive = std::make_unique<open_archive_t>();
  archive->file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (archive->file == INVALID_HANDLE_VALUE) return fail("cannot open the file");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(archive->file, &size)) return fail("cannot read the file size");
  archive->size = static_cast<uint64_t>(size.QuadPart);

  // The source writes its error into the archive object, whose address stays the same when the
  // unique_ptr is moved into archives_ below.
  handle_source_t source(archive->file, archive->size, &archive->error);
  plovik::pak::index_t index;
  const char* error = nullptr;
  if (!plovik::pak::read_index(source, &index, &error)) return fail(error);
  archive->file_header = index.file_header;
  archive->index_header = index.index_header;
  archive->data_base = index.data_base;

  auto job = std::make_unique<index_job_t>();
  {
    critical_section_t::scoped_t lock(archive_lock_);
    // Archive numbers have 16 bits. With 65535 archives mounted, the next still gets number 65535;
    // with 65536 there is no number left.
    if (archives_.size() > UINT16_MAX) return fail("too many archives");
    job->archive = static_cast<uint16_t>(archives_.size());
    archives_.push_back(std::move(archive));
  }
  job->service = this;
  job->unpacked = std::move(index.unpacked);
  job->top_count = index.index_header.top_count;
  job->event = event;

  // Counted before the thread exists, so that a lookup made right after open returns already waits
  // for this merge.
  pending_.fetch_add(1, std::memory_order_acq_rel);
  HANDLE thread = CreateThread(nullptr, 0, &archive_service_t::index_thread, job.get(), 0, nullptr);
  if (!thread) {
    // Runs the same function on this thread; it takes ownership of the job, signals the event and
    // lowers the pending count just as the thread would.
    index_thread(job.release());  // no thread to be had: merge here
    return true;
  }
  job.release();  // the thread owns it now
  // A caller without an event has nothing to wait on, so the merge is finished before returning.
  // Closing the handle afterwards does not stop a running thread.
  if (!event) WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

// Takes ownership of the job, parses it, merges it and reports completion. Every path must reach
// index_done, or lookups and unmounting would wait forever.
DWORD WINAPI archive_service_t::index_thread(LPVOID parameter) {
  std::unique_ptr<index_job_t> job(static_cast<index_job_t*>(parameter));
  archive_service_t& self = *job->service;
  // Names become keys before the lock is taken, so that merging, the only
  // work under the lock, is short.
  auto entries = plovik::pak::parse_index(job->unpacked.data(), job->unpacked.size(), job->top_count);
  // Swapping with an empty vector frees the unpacked index before the wait for the lock, so the
  // parsed entries must not point into it.
  std::vector<uint8_t>().swap(job->unpacked);
  {
    critical_section_t::scoped_t lock(self.directory_lock_);
    self.tree_.merge(entries, job->top_count, job->archive, plovik::pak::merge_newest);
  }
  // Signalled before the pending count drops: the events are closed only once
  // nothing is pending, so this handle is still ours.
  if (job->event) SetEvent(job->event);
  self.index_done();
  return 0;
}

// Polls without blocking, on a copy of the event list so that the archive lock is not held during
// the tests. With 100 events it tests 64, then 36; with none it returns true.
bool archive_service_t::ready() {
  std::vector<HANDLE> events;
  {
    critical_section_t::scoped_t lock(archive_lock_);
    events = events_;
  }
  // One wait may take at most 64 handles; more archives are tested in groups.
  for (size_t i = 0; i < events.size(); i += MAXIMUM_WAIT_OBJECTS) {
    const auto n = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, events.size() - i));
    if (WaitForMultipleObjects(n, events.data() + i, TRUE, 0) != WAIT_OBJECT_0) return false;
  }
  return true;
}

// Turns the path into the form of the tree's keys, strips the base folder and copies out the
// node's record and place. Nothing returned points into the tree, so the results stay usable after
// the lock is released.
bool archive_service_t::lookup(const wchar_t* path, record_t* record, archive_place_t* place,
                               std::wstring* key) {
  if (!path) return false;
  // Must come before the directory lock is taken: a merge needs that lock to finish, so waiting
  // while holding it would deadlock.
  wait_for_indexes();
  // Kept per thread so that repeated lookups reuse its storage.
  thread_local std::wstring upper;
  upper.assign(path);
  for (auto& c : upper) c = c == L'/' ? L'\\' : platform::upper_wide(c);
  critical_section_t::scoped_t lock(directory_lock_);
  base_locked();
  std::wstring_view relative = upper;
  // With the base "C:\GAME", "C:\GAME\DATA\X.TXT" becomes "DATA\X.TXT". The separator test keeps
  // "C:\GAME2\X.TXT" from being taken as a path inside the base folder.
  if (!base_upper_.empty() && relative.size() > base_upper_.size() &&
      relative.compare(0, base_upper_.size(), base_upper_) == 0 && relative[base_upper_.size()] == L'\\')
    relative.remove_prefix(base_upper_.size() + 1);
  const plovik::pak::node_t* node = tree_.find(relative, key);
  if (!node) return false;
  *record = node->record;
  place->offset = node->record.offset;
  place->packed_size = node->record.packed_size;
  // Readable here under the directory lock and in read_place under the archive lock, because
  // unmount changes it while holding both.
  place->mounting = mounting_;
  place->archive = node->archive;
  return true;
}

bool archive_service_t::find_entry(const wchar_t* path, file_entry_t* entry) {
  record_t record;
  archive_place_t place;
  std::wstring key;
  // The key is only copied out when there is an entry to put it in.
  if (!lookup(path, &record, &place, entry ? &key : nullptr)) return false;
  if (entry) {
    entry->path = std::move(key);
    entry->os_path.clear();
    entry->place = place;
    entry->size = record.size;
    entry->attributes = record.attributes;
    entry->creation = platform::make_filetime(record.creation);
    entry->last_access = platform::make_filetime(record.last_access);
    entry->last_write = platform::make_filetime(record.last_write);
  }
  return true;
}

bool archive_service_t::read_entry(const wchar_t* path, void* buffer, DWORD size, DWORD* count) {
  record_t record;
  archive_place_t place;
  if (!lookup(path, &record, &place, nullptr)) return false;
  return read_place(path, place, record.size, record.attributes, buffer, size, count);
}

// Reads an entry from its place alone, without the directory lock. The record is rebuilt from the
// place and the caller's size and attributes; path serves only for the log.
bool archive_service_t::read_place(const wchar_t* path, const archive_place_t& place, uint64_t entry_size,
                                   DWORD attributes, void* buffer, DWORD size, DWORD* count) {
  // A place with mounting 0 was not found in an archive, as in the entry of a disk file.
  if (place.mounting == 0) return false;
  record_t record;
  record.offset = place.offset;
  record.size = entry_size;
  record.packed_size = place.packed_size;
  record.attributes = attributes;
  if (!buffer) {
    if (count) *count = static_cast<DWORD>(record.size);
    return true;
  }
  if (record.is_folder()) return false;
  // A buffer larger than the entry is not filled to its end: 1000 bytes of room for a 300-byte
  // entry gives n = 300. The count is stored before the read, so it is set even when the read then
  // fails.
  const DWORD n = std::min(size, static_cast<DWORD>(record.size));
  if (count) *count = n;
  plovik::pak::read_result_t result;
  {
    critical_section_t::scoped_t lock(archive_lock_);
    // The archives may have been unmounted since the lookup, and others mounted under the same
    // numbers. Comparing the mounting stops an old offset from being applied to a different file.
    if (place.mounting != mounting_ || place.archive >= archives_.size() || !archives_[place.archive])
      return false;
    open_archive_t& archive = *archives_[place.archive];
    handle_source_t source(archive.file, archive.size, &archive.error);
    result = plovik::pak::inflate_entry(source, archive.data_base, record, buffer, n, read_buffer_.data(),
                                        inflater_);
  }
  if (result == plovik::pak::read_result_t::ok) return true;
  // Logged after the archive lock is released, so that other readers do not wait for the log.
  LogPrintf("%s: %s \"%s\"", "ReadArchiveEntry",
            result == plovik::pak::read_result_t::damaged ? "damaged entry data" : "cannot read the entry",
            path ? bytes_of(path).c_str() : "(NULL)");
  return false;
}

// Empties the tree and closes the files under both locks, so no lookup or read sees one without
// the other.
void archive_service_t::unmount() {
  wait_for_indexes();  // no merge may follow the emptying
  critical_section_t::scoped_t directory(directory_lock_);
  critical_section_t::scoped_t archives(archive_lock_);
  tree_.clear();
  // Skips 0 when the counter wraps, since 0 marks a place that belongs to no mounting.
  mounting_ = mounting_ == UINT32_MAX ? 1 : mounting_ + 1;
  while (!archives_.empty()) archives_.pop_back();  // last first
}

void archive_service_t::close_events() {
  wait_for_indexes();  // a pending thread still signals its event
  critical_section_t::scoped_t lock(archive_lock_);
  for (HANDLE event : events_)
    if (event) CloseHandle(event);
  events_.clear();
}

// An empty path counts as relative. Anything with a colon in second position does not, so
// "C:x.txt" is passed on without the base folder, as "C:\x.txt" is.
bool is_relative(std::wstring_view path) {
  if (path.empty()) return true;
  if (path[0] == L'\\' || path[0] == L'/') return false;  // rooted, or a UNC path
  return !(path.size() >= 2 && path[1] == L':');
}

}  // namespace

// Opens the matches one after another, while their merges may still overlap. A null pattern or one
// without matches counts as success.
bool MountPakArchives(const wchar_t* pattern) {
  if (!pattern) return true;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  std::wstring_view text(pattern);
  size_t sep = text.find_last_of(L"\\/");
  // The search returns bare file names, so the pattern's folder is kept with its separator:
  // "C:\game\*.pak" gives "C:\game\" to put in front of each name.
  const std::wstring folder(sep == std::wstring_view::npos ? std::wstring_view() : text.substr(0, sep + 1));
  bool ok = true;
  do {
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Registered before open, so that ready already counts an archive whose index is still being
    // read. If no event could be created, open gets null and returns only after the merge.
    if (event) service().add_event(event);
    ok = service().open((folder + found.cFileName).c_str(), event);
    if (!ok) break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

bool OpenPakArchive(const wchar_t* path, HANDLE event) { return service().open(path, event); }

bool ArchivesReady() { return service().ready(); }

// Searches the disk with the full path and, failing that, the archives with the path as given;
// lookup does its own handling of the base folder.
bool FindFileEntry(const wchar_t* path, file_entry_t* entry, bool* from_archive) {
  if (!path) return false;
  std::wstring full;
  if (is_relative(path)) {
    full = service().base_folder();
    full.push_back(L'\\');
  }
  full.append(path);
  WIN32_FIND_DATAW found;
  std::string os_path;
  if (platform::find_first_file(full, &found, entry ? &os_path : nullptr)) {
    if (entry) {
      entry->path = std::move(full);
      entry->os_path = std::move(os_path);
      // Resets the place so that an entry object reused from an archive lookup cannot lead a later
      // read into an archive.
      entry->place = archive_place_t{};
      // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
      // High 1 and low 5 give 4294967301.
      entry->size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
      entry->attributes = found.dwFileAttributes;
      entry->creation = found.ftCreationTime;
      entry->last_access = found.ftLastAccessTime;
      entry->last_write = found.ftLastWriteTime;
    }
    if (from_archive) *from_archive = false;
    return true;
  }
  if (from_archive) *from_archive = true;
  return service().find_entry(path, entry);
}

// Converts the path to wide text, searches through FindFileEntry and converts the found path back.
// Without an entry it skips the second conversion; the caller's entry is untouched when nothing is
// found.
bool FileExists(const char* path, file_entry_a_t* entry, bool* from_archive) {
  if (!path) return false;
  const std::wstring wide = platform::cp932_to_wide(path);
  if (!entry) return FindFileEntry(wide.c_str(), nullptr, from_archive);
  file_entry_t found;
  if (!FindFileEntry(wide.c_str(), &found, from_archive)) return false;
  entry->path = platform::wide_to_cp932(found.path);
  entry->size = found.size;
  entry->attributes = found.attributes;
  entry->creation = found.creation;
  entry->last_access = found.last_access;
  entry->last_write = found.last_write;
  entry->os_path = std::move(found.os_path);
  entry->place = found.place;
  return true;
}

bool FindArchiveEntry(const wchar_t* path, file_entry_t* entry) { return service().find_entry(path, entry); }

bool ReadArchiveEntry(const wchar_t* path, void* buffer, DWORD size, DWORD* count) {
  return service().read_entry(path, buffer, size, count);
}

bool ReadArchiveEntry(const wchar_t* path, const archive_place_t& place, uint64_t size, DWORD attributes,
                      void* buffer, DWORD buffer_size, DWORD* count) {
  return service().read_place(path, place, size, attributes, buffer, buffer_size, count);
}

void UnmountPakArchives() { service().unmount(); }

void CloseArchiveEvents() { service().close_events(); }

void SetArchiveBaseFolder(const wchar_t* folder) { service().set_base_folder(folder); }

std::wstring ArchiveBaseFolder() { return service().base_folder(); }
