/*
 * Builds full file paths from a table row id and printf-style arguments. The public builders work
 * under one lock: they pick an output buffer, find the row, and join base folder, formatted name
 * and default extension. If the row names a fallback and the built file is absent, the path is
 * built once more from the fallback row. SetFolderTables has to run before the installed tables
 * are used, because until then they are null and no row is found. Templates over the character
 * type let byte resource paths and wide user paths share this logic.
 */
#include "plib/resource_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/mbcs.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/base/wsprintf.h"
#include "plib/archive.h"
#include "plib/critical_section.h"
#include "plib/log.h"
#include "plib/module_info.h"

// Rows are found by id, not by position, and the format decides which arguments a caller must
// pass: row 1 takes an int (3 gives game03.pak), row 5 a byte text. A fallback changes the
// extension only for names without one: "door" in row 9 tries sound\door.ogg, then gives
// sound\door.wav, while "door.ogg" gives the same path from both rows.
const resource_folder_row_t kResourceFolderTable[] = {
    {0, FOLDER_BASE_EXECUTABLE, "%s", nullptr, -1},
    {1, FOLDER_BASE_EXECUTABLE, "game%02d", ".pak", -1},
    {2, FOLDER_BASE_EXECUTABLE, "music\\bgm%02da", ".wav", -1},
    {3, FOLDER_BASE_EXECUTABLE, "movie\\%s", ".avi", -1},
    {4, FOLDER_BASE_EXECUTABLE, "doc\\%s", nullptr, -1},
    {5, FOLDER_BASE_EXECUTABLE, "data\\%s", ".dat", -1},
    {6, FOLDER_BASE_EXECUTABLE, "sprite\\%s", ".spr", -1},
    {7, FOLDER_BASE_EXECUTABLE, "script\\%s", ".scb", -1},
    {8, FOLDER_BASE_EXECUTABLE, "script\\%s", ".lua", -1},
    {9, FOLDER_BASE_EXECUTABLE, "sound\\%s", ".ogg", 10},
    {10, FOLDER_BASE_EXECUTABLE, "sound\\%s", ".wav", -1},
    {11, FOLDER_BASE_EXECUTABLE, "voice\\%s", ".ogg", 12},
    {12, FOLDER_BASE_EXECUTABLE, "voice\\%s", ".wav", -1},
    {13, FOLDER_BASE_EXECUTABLE, "shader\\%s", ".fxo", 14},
    {14, FOLDER_BASE_EXECUTABLE, "shader\\%s", ".fx", -1},
    {15, FOLDER_BASE_EXECUTABLE, "articulated\\%s", ".sspj", 16},
    {16, FOLDER_BASE_EXECUTABLE, "articulated\\%s", ".bpj", -1},
    {17, FOLDER_BASE_EXECUTABLE, "model\\%s", ".model.json", -1},
    {18, FOLDER_BASE_EXECUTABLE, "bmp\\%s", ".png", 19},
    {19, FOLDER_BASE_EXECUTABLE, "bmp\\%s", ".jpg", -1},
    {20, FOLDER_BASE_EXECUTABLE, "bmp\\effect\\%s", ".png", -1},
    {21, FOLDER_BASE_EXECUTABLE, "mesh\\%s", ".x", -1},
    {22, FOLDER_BASE_EXECUTABLE, "mesh\\map\\%s", ".x", -1},
    {23, FOLDER_BASE_EXECUTABLE, "mesh\\map\\%sway", ".x", -1},
    {24, FOLDER_BASE_EXECUTABLE, "mesh\\map\\%splane", ".x", -1},
    {25, FOLDER_BASE_EXECUTABLE, "mesh\\obj\\%s", ".x", -1},
    {26, FOLDER_BASE_EXECUTABLE, "mesh\\enemy\\%s", ".x", -1},
    {27, FOLDER_BASE_EXECUTABLE, "mesh\\effect\\%s", ".x", -1},
    {28, FOLDER_BASE_EXECUTABLE, "mesh\\bmd\\%s", ".bmd", -1},
    {-1, 0, nullptr, nullptr, -1},
};

// Rows 1 and 2 give the same relative name, save\save007.dat for 7, under different bases. Row 3
// takes two wide texts, a folder and a file name.
const user_folder_row_t kUserFolderTable[] = {
    {0, FOLDER_BASE_USER, L"%s", nullptr, -1},
    {1, FOLDER_BASE_USER, L"save\\save%03d", L".dat", -1},
    {2, FOLDER_BASE_DOCUMENTS, L"save\\save%03d", L".dat", -1},
    {3, FOLDER_BASE_TEMP, L"%s\\%s", L".tmp", -1},
    {4, FOLDER_BASE_USER, L"edit\\%s", nullptr, -1},
    {-1, 0, nullptr, nullptr, -1},
};

namespace {

// The relative name is formatted as wsprintf would: at most 1,024 characters.
constexpr size_t kFormatLimit = 1024;
// Logged for a row id that is not in the table or a null output buffer; a built path whose file is
// absent does not log it here.
constexpr char kFileNotFound[] = "Warning: File not found.";

struct installed_t {
  const resource_folder_row_t* read_table = nullptr;
  const user_folder_row_t* write_table = nullptr;
  // Starts and ends with a backslash, because base_folder puts it directly between the Documents
  // path and "*".
  std::wstring sub_folder = L"\\";
};

installed_t& installed() {
  static installed_t state;
  return state;
}

// Held while any path is built, the existence test of a fallback included.
critical_section_t& path_lock() {
  // base_folder reads the sub-folder text without a lock of its own, so holding this one keeps
  // SetFolderTables from changing the string during a build.
  static critical_section_t lock;
  return lock;
}

// Each thread rotates through this many buffers of each kind.
constexpr int kRotatingBuffers = 4;

// The counters are advanced before use, so a thread's first path lands in slot 1 and slot 0 comes
// fourth. Byte and wide paths rotate independently.
struct thread_buffers_t {
  char bytes[kRotatingBuffers][kPathBufferSize];
  wchar_t wide[kRotatingBuffers][kPathBufferSize];
  int byte_counter = 0;
  int wide_counter = 0;
};

// Allocated on a thread's first path, so threads that never build one do not
// carry the buffers. They are not zero-filled (660 KB touched at start-up):
// every path is written before it is handed out.
thread_buffers_t& thread_buffers() {
  thread_local std::unique_ptr<thread_buffers_t> buffers;
  if (!buffers) {
    // Default initialisation still sets both counters to 0; only the character arrays are left
    // unset.
    buffers = std::make_unique_for_overwrite<thread_buffers_t>();
    // A missing row's log line shows what a rotating buffer held before: none
    // has held anything yet.
    for (int i = 0; i < kRotatingBuffers; ++i) {
      buffers->bytes[i][0] = 0;
      buffers->wide[i][0] = 0;
    }
  }
  return *buffers;
}

// The executable's path never changes: read once.
const std::wstring& executable_path_wide() {
  static const std::wstring path = platform::game_path_from_os(platform::executable_path());
  return path;
}
const std::string& executable_path_bytes() {
  static const std::string path = platform::wide_to_cp932(executable_path_wide());
  return path;
}

template <class C>
std::basic_string<C> from_wide(const std::wstring& text);
template <>
std::basic_string<char> from_wide<char>(const std::wstring& text) {
  return platform::wide_to_cp932(text);
}
template <>
std::basic_string<wchar_t> from_wide<wchar_t>(const std::wstring& text) {
  return text;
}

template <class C>
const std::basic_string<C>& executable_path();
template <>
const std::string& executable_path<char>() {
  return executable_path_bytes();
}
template <>
const std::wstring& executable_path<wchar_t>() {
  return executable_path_wide();
}

// The base folder of a kind, ending in the "*" that stands for the file name
// (the executable's own name for kind 0). Empty for an unknown kind.
template <class C>
std::basic_string<C> base_folder(int32_t kind) {
  // build_row overwrites everything after the last separator, so each base needs a last component
  // that may be lost.
  switch (kind) {
    case FOLDER_BASE_EXECUTABLE:
      return executable_path<C>();
    case FOLDER_BASE_USER:
      return from_wide<C>(platform::game_path_from_os(platform::documents_folder()) + installed().sub_folder +
                          L"*");
    case FOLDER_BASE_TEMP: {
      std::wstring temp = platform::game_path_from_os(platform::temp_folder());
      // Without the separator, "C:\Temp" would become "C:\Temp*", and build_row would replace
      // "Temp*" as if it were the file name.
      if (temp.empty() || temp.back() != L'\\') temp.push_back(L'\\');
      return from_wide<C>(temp + L"*");
    }
    case FOLDER_BASE_DOCUMENTS:
      return from_wide<C>(platform::game_path_from_os(platform::documents_folder()) + L"\\*");
    default:
      // build_row takes the empty text as failure.
      return {};
  }
}

inline bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Offset of the last path component. Byte text steps over double-byte
// characters, whose second byte may be a backslash.
size_t file_name_offset(const char* text, size_t length) {
  size_t offset = 0;
  size_t i = 0;
  while (i < length) {
    auto b = static_cast<unsigned char>(text[i]);
    // In the bytes 83 5C the second is half of a character, not a separator, so both are skipped.
    // A lead byte at the very end has no partner and is handled as a single byte, which keeps i
    // within length.
    if (IsCp932LeadByte(b) && i + 1 < length) {
      i += 2;
      continue;
    }
    if (b == '\\' || b == '/' || b == ':') offset = i + 1;
    ++i;
  }
  return offset;
}
size_t file_name_offset(const wchar_t* text, size_t length) {
  size_t offset = 0;
  for (size_t i = 0; i < length; ++i)
    if (is_separator(text[i]) || text[i] == L':') offset = i + 1;
  return offset;
}

// True when the last component has an extension (a dot; '.' is never the
// second byte of a double-byte character).
template <class C>
bool has_extension(const C* text, size_t length) {
  // Only the last component counts: "v1.2\table" has no extension although its folder has a dot. A
  // trailing dot, as in "table.", counts as one.
  size_t start = file_name_offset(text, length);
  for (size_t i = length; i > start; --i)
    if (text[i - 1] == C('.')) return true;
  return false;
}

size_t text_length(const char* text, size_t limit) { return strnlen(text, limit); }
size_t text_length(const wchar_t* text, size_t limit) { return wcsnlen(text, limit); }

size_t format_into(char* out, size_t capacity, const char* format, va_list args) {
  if (capacity == 0) return 0;
  int n = std::vsnprintf(out, capacity, format, args);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  // vsnprintf returns the length the full text would need, so a cut text has to be clamped: 2000
  // characters into a capacity of 1025 give 1024.
  return std::min(static_cast<size_t>(n), capacity - 1);
}
size_t format_into(wchar_t* out, size_t capacity, const wchar_t* format, va_list args) {
  return platform::vformat_wide(out, capacity, format, args);
}

// The disk, then the mounted archives.
bool path_exists(const char* path) { return FileExists(path); }
bool path_exists(const wchar_t* path) { return FindFileEntry(path); }

// For a missing row the buffer has not been written yet, so the line shows its earlier content;
// for a missing fallback row it shows the path just built.
template <class C>
void log_missing_row(const C* out, bool rotating) {
  // A caller's buffer may hold no terminated text: it is read no further than
  // its size, and shown as "(NULL)" when no terminator is found there.
  std::string shown = "(NULL)";
  if (out) {
    size_t n = text_length(out, kPathBufferSize);
    if (rotating || n < kPathBufferSize) {
      if constexpr (std::is_same_v<C, char>)
        shown.assign(out, n);
      else
        shown = platform::wide_to_cp932(std::wstring_view(out, n));
    }
  }
  LogPrintf("%s \"%s\"", kFileNotFound, shown.c_str());
}

// The first row with the id wins. A negative id finds nothing, since the loop stops at the end row
// before comparing it.
template <class C>
const folder_row_t<C>* find_row(const folder_row_t<C>* table, int32_t id) {
  if (!table) return nullptr;
  for (const folder_row_t<C>* row = table; row->id >= 0; ++row)
    if (row->id == id) return row;
  return nullptr;
}

// One build from a row (steps 2 to 4). False when the row's base is unknown.
template <class C>
bool build_row(C* out, const folder_row_t<C>* row, va_list args) {
  // The executable's folder, which every game file lies under, is read in
  // place: a path per texture or table load copies nothing to the heap.
  std::basic_string<C> other;
  if (row->base != FOLDER_BASE_EXECUTABLE) other = base_folder<C>(row->base);
  const std::basic_string<C>& base = row->base == FOLDER_BASE_EXECUTABLE ? executable_path<C>() : other;
  if (base.empty()) return false;
  size_t length = std::min(base.size(), kPathBufferSize - 1);
  std::copy_n(base.data(), length, out);
  out[length] = 0;
  // With the base "C:\game\app.exe" this is 8, so the formatted name replaces "app.exe" and keeps
  // "C:\game\".
  size_t name = file_name_offset(out, length);
  // Counts the terminator: 1,024 characters plus one, or what is left of the buffer if that is
  // less. The base was cut to leave at least one place.
  size_t room = std::min(kFormatLimit + 1, kPathBufferSize - name);
  // A null format acts as an empty one; the temporary string lives until the call has returned.
  length =
      name + format_into(out + name, room, row->format ? row->format : std::basic_string<C>().c_str(), args);
  if (row->default_extension && !has_extension(out, length)) {
    size_t ext = std::char_traits<C>::length(row->default_extension);
    // The strict comparison leaves a place for the terminator, which the copy of ext + 1
    // characters brings along. An extension that does not fit is left out whole, not cut.
    if (length + ext < kPathBufferSize) {
      std::copy_n(row->default_extension, ext + 1, out + length);
      length += ext;
    }
  }
  return true;
}

// A missing row returns null and leaves the buffer as it was, while later failures empty it, so
// callers have to test the result and not the text.
template <class C>
C* build_path(C* out, bool rotating, const folder_row_t<C>* table, int32_t id, va_list args) {
  const folder_row_t<C>* row = find_row(table, id);
  if (!row) {
    log_missing_row(out, rotating);
    return nullptr;
  }
  va_list again;
  // Formatting uses up args, so the copy for a possible second build must be taken before the
  // first.
  va_copy(again, args);
  out[0] = 0;
  bool built = build_row(out, row, args);
  // The disk and archives are searched only for rows with a fallback. Just one step is taken, and
  // its result is not tested: if neither shader\blur.fxo nor shader\blur.fx exists, the .fx path
  // is still returned.
  if (built && row->fallback >= 0 && !path_exists(out)) {
    const folder_row_t<C>* fallback = find_row(table, row->fallback);
    if (!fallback) {
      log_missing_row(out, rotating);
      built = false;
    } else {
      out[0] = 0;
      built = build_row(out, fallback, again);
    }
  }
  // Pairs with va_copy, so no return may be added between the two.
  va_end(again);
  if (!built) {
    out[0] = 0;
    return nullptr;
  }
  return out;
}

// A call that later fails also uses up a buffer. The pointer must not be kept beyond the thread's
// end, when its buffers are freed.
char* next_byte_buffer() {
  thread_buffers_t& buffers = thread_buffers();
  if (++buffers.byte_counter >= kRotatingBuffers) buffers.byte_counter = 0;
  return buffers.bytes[buffers.byte_counter];
}

wchar_t* next_wide_buffer() {
  thread_buffers_t& buffers = thread_buffers();
  if (++buffers.wide_counter >= kRotatingBuffers) buffers.wide_counter = 0;
  return buffers.wide[buffers.wide_counter];
}

}  // namespace

// The lock covers the whole change, but the two getters for the installed tables read without it,
// so installation belongs before other threads ask for paths.
void SetFolderTables(const wchar_t* sub_folder) {
  critical_section_t::scoped_t lock(path_lock());
  installed_t& state = installed();
  state.read_table = kResourceFolderTable;
  state.write_table = kUserFolderTable;
  // Reset first, so a second call replaces the earlier sub-folder instead of extending it; L"a\\b"
  // ends up as "\a\b\".
  state.sub_folder = L"\\";
  if (sub_folder && *sub_folder) state.sub_folder += std::wstring(sub_folder) + L"\\";
}

void InstallFolderTables() {
  wchar_t sub_folder[256];
  platform::format_wide(sub_folder, 256, L"%s\\%s", kMakerKeyW, kProductKeyW);
  SetFolderTables(sub_folder);
}

const resource_folder_row_t* InstalledResourceFolderTable() { return installed().read_table; }
const user_folder_row_t* InstalledUserFolderTable() { return installed().write_table; }

// Nothing checks the arguments against the row's format. The lock ends with the call, yet the text
// stays readable because the buffer belongs to the calling thread.
char* GetResourcePath(const resource_folder_row_t* table, int32_t id, ...) {
  va_list args;
  va_start(args, id);
  critical_section_t::scoped_t lock(path_lock());
  char* result = build_path(next_byte_buffer(), true, table, id, args);
  va_end(args);
  return result;
}

char* FormatResourcePath(char* out, const resource_folder_row_t* table, int32_t id, ...) {
  // Returns before va_start, so no va_end is owed.
  if (!out) {
    log_missing_row<char>(nullptr, false);
    return nullptr;
  }
  va_list args;
  va_start(args, id);
  critical_section_t::scoped_t lock(path_lock());
  char* result = build_path(out, false, table, id, args);
  va_end(args);
  return result;
}

wchar_t* GetUserPathW(const user_folder_row_t* table, int32_t id, ...) {
  va_list args;
  va_start(args, id);
  critical_section_t::scoped_t lock(path_lock());
  wchar_t* result = build_path(next_wide_buffer(), true, table, id, args);
  va_end(args);
  return result;
}

wchar_t* FormatUserPathW(wchar_t* out, const user_folder_row_t* table, int32_t id, ...) {
  if (!out) {
    log_missing_row<wchar_t>(nullptr, false);
    return nullptr;
  }
  va_list args;
  va_start(args, id);
  critical_section_t::scoped_t lock(path_lock());
  wchar_t* result = build_path(out, false, table, id, args);
  va_end(args);
  return result;
}

// Needs the installed tables, otherwise it returns null. The name is converted because the row's
// format takes wide text: "shot" gives ostrawen_9\shot.tmp under the temporary folder, and a null
// name is treated as empty. Only the path is made, not the folder.
wchar_t* MakeUserDataPath(wchar_t* out, const char* name) {
  std::wstring wide = platform::cp932_to_wide(name ? name : "");
  return FormatUserPathW(out, InstalledUserFolderTable(), static_cast<int32_t>(USER_FOLDER::TEMP),
                         L"ostrawen_9", wide.c_str());
}
