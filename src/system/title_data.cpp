/*
 * Keeps the title's tables in one shared object, fills them from file bytes and answers questions
 * about flags and pages. The path loaders read a file and pass its bytes to the matching byte
 * loader. The scramble code and the name list have to be in place before the flag file is loaded,
 * because the flags are sized by the names and decoded with the code. Setting a flag by name
 * updates both its bit and the list of set names; the file holds only that list, and loading
 * replays it to rebuild the bits. The page functions work on the entry of the current title mode.
 */
#include "system/title_data.h"

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/safe_save.h"
#include "plib/xorshift.h"

namespace {

// Built byte by byte, lowest first, so the pointer needs no alignment: bytes 01 02 00 00 give
// 0x0201, or 513.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void write_u32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// Records of 64 bytes, each text ending at its first zero byte (or the
// record's end).
std::vector<std::string> read_name_records(const uint8_t* data, size_t size) {
  std::vector<std::string> list;
  list.reserve(size / kTitleNameRecordSize);
  // Only whole records count: 130 bytes give two names and the last 2 bytes are ignored.
  for (size_t at = 0; at + kTitleNameRecordSize <= size; at += kTitleNameRecordSize) {
    const char* text = reinterpret_cast<const char*>(data + at);
    list.emplace_back(text, strnlen(text, kTitleNameRecordSize));
  }
  return list;
}

// Folds only A to Z, independent of the locale; other bytes have to match exactly.
bool equal_ignoring_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// The entry and bit of the first name equal to `name`; false when none.
bool find_name(const char* name, const char* error_text, size_t& entry, uint8_t& bit) {
  TitleData& data = Title();
  // The two lists can differ in length, since names may be loaded again after the flags were
  // sized. The shorter one bounds the search, so before any flag load no name is found.
  const size_t count = std::min(data.names.size(), data.flag_bits.size());
  for (size_t index = 0; index < count; ++index) {
    const std::vector<std::string> parts = SplitTitleNames(data.names[index]);
    for (size_t k = 0; k < parts.size(); ++k) {
      // A flag byte has room for eight names. A ninth has no bit, so the entry is logged and the
      // search goes on with the next one.
      if (k >= 8) {
        LogPrintf("%s: item(\"%s\") fname(\"%s\")", error_text, data.names[index].c_str(), name);
        break;
      }
      if (equal_ignoring_case(parts[k], name)) {
        entry = index;
        // The position within the entry picks the bit: the third name (k = 2) gets bit value 4.
        bit = uint8_t(1u << k);
        return true;
      }
    }
  }
  return false;
}

bool page_entry_exists(const std::vector<int32_t>& table, int32_t mode) {
  return mode >= 0 && static_cast<size_t>(mode) < table.size();
}

void store_in_mode(std::vector<int32_t>& table, int32_t value) {
  const int32_t mode = Title().pages.mode;
  if (mode < 0) return;
  // Skipped modes are filled with -1, meaning no value: storing 5 for mode 2 in an empty table
  // gives -1, -1, 5.
  if (static_cast<size_t>(mode) >= table.size()) table.resize(size_t(mode) + 1, -1);
  table[size_t(mode)] = value;
}

}  // namespace

TitleData& Title() {
  static TitleData data;
  return data;
}

// XOR undoes itself, so the same call scrambles and unscrambles as long as mode, starting value
// and code are the same. Mode 0 succeeds and leaves the bytes alone.
bool ScrambleTitleWords(title_scramble_t& control, size_t count, uint8_t* bytes, uint32_t code) {
  if (!bytes) return false;
  if (control.mode == 0) return true;
  if (control.mode != 1 && control.mode != 2) return false;
  const size_t words = count / 4;
  for (size_t i = 0; i < words; ++i) {
    // True for word 0 as well, so the starting value is replaced before its first use. In mode 2
    // with value 5 and code 3, the first word is XORed with ~5 + 3 = 0xFFFFFFFD and the second
    // with 0, the sum wrapping at 32 bits.
    if (i % kTitleScrambleBlockWords == 0) {
      if (control.mode == 1)
        control.value = control.value == 0 ? 1 : 0;
      else
        control.value = ~control.value;
    }
    control.value += code;
    write_u32(bytes + 4 * i, read_u32(bytes + 4 * i) ^ control.value);
  }
  // Marks the control as used up: another call with it returns true without touching any bytes.
  control.mode = 0;
  return true;
}

std::vector<std::string> SplitTitleNames(const std::string& entry) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t plus = entry.find('+', start);
    // Empty parts are kept, so "a++b" gives "a", "" and "b". Dropping them would shift the later
    // names to other flag bits.
    parts.push_back(entry.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return parts;
}

bool LoadTitleScrambleBytes(const uint8_t* data, size_t size) {
  if (!data || size < 4) return false;
  // A stored zero loads successfully here, but the flag functions treat it as no code.
  Title().scramble_code = read_u32(data);
  return true;
}

bool LoadTitleNameBytes(const uint8_t* data, size_t size) {
  if (!data || size < kTitleNameRecordSize) return false;
  Title().names = read_name_records(data, size);
  return true;
}

bool LoadTitleBalloonBytes(const uint8_t* data, size_t size, bool missing) {
  // Succeeds without clearing, so balloons loaded earlier stay.
  if (missing) return true;
  if (!data || size < kTitleNameRecordSize) return false;
  Title().balloons = read_name_records(data, size);
  return true;
}

bool LoadTitlePageBytes(const uint8_t* data, size_t size) {
  if (!data || size < 4) return false;
  TitlePageTable& pages = Title().pages;
  const size_t words = size / 4;
  // The table only grows: a file of two words loaded over five entries replaces the first two and
  // leaves the other three.
  if (pages.page_max.size() < words) pages.page_max.resize(words, -1);
  for (size_t k = 0; k < words; ++k) pages.page_max[k] = static_cast<int32_t>(read_u32(data + 4 * k));
  pages.mode = -1;
  return true;
}

bool LoadTitleFlagBytes(const wchar_t* path, const uint8_t* bytes, size_t size) {
  TitleData& data = Title();
  // Kept even when the load fails or the file is missing, because later saves write to this path.
  data.flag_path = path ? path : L"";
  data.set_names.clear();
  if (data.names.empty() || data.scramble_code == 0) {
    data.flag_bits.clear();
    return false;
  }
  data.flag_bits.assign(data.names.size(), 0);
  // Too short for the 8-byte header, one character and its terminator; this counts as a valid
  // state with no flag set.
  if (!bytes || size < 10) return true;
  title_scramble_t control{read_u32(bytes), read_u32(bytes + 4)};
  std::vector<uint8_t> names(bytes + 8, bytes + size);
  if (!ScrambleTitleWords(control, names.size(), names.data(), data.scramble_code)) return false;
  // Replays each stored name through SetMeFlag without saving, which would otherwise write the
  // file once per name. Names no longer in the list are dropped and repeats collapse, so set_names
  // is rebuilt clean for the save below.
  for (size_t at = 0; at < names.size();) {
    const char* name = reinterpret_cast<const char*>(names.data() + at);
    const size_t length = strnlen(name, names.size() - at);
    // A last name without its terminator is still a name.
    SetMeFlag(std::string(name, length).c_str(), false);
    at += length + 1;
  }
  SaveTitleFlags();
  return true;
}

namespace {

loaded_file_t load(const char* path) { return path ? LoadFileOwned(path) : loaded_file_t{}; }

}  // namespace

bool LoadTitleScrambleData(const char* path) {
  const loaded_file_t file = load(path);
  return LoadTitleScrambleBytes(file.data(), file.size());
}

bool LoadTitleNameData(const char* path) {
  const loaded_file_t file = load(path);
  return LoadTitleNameBytes(file.data(), file.size());
}

bool LoadTitleBalloonData(const char* path) {
  // Only a missing file is fine; an empty one is too short.
  if (!path || !FileExists(path)) return LoadTitleBalloonBytes(nullptr, 0, true);
  const loaded_file_t file = load(path);
  return LoadTitleBalloonBytes(file.data(), file.size(), false);
}

bool LoadTitlePageData(const char* path) {
  const loaded_file_t file = load(path);
  return LoadTitlePageBytes(file.data(), file.size());
}

bool LoadTitleFlagData(const wchar_t* path) {
  // A missing file is the first run: no flag set yet, nothing to report.
  const bool exists = path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  const loaded_file_t file = exists ? LoadFileOwned(path) : loaded_file_t{};
  return LoadTitleFlagBytes(path, file.data(), file.size());
}

bool SaveTitleFlags() {
  TitleData& data = Title();
  // With no name set, nothing is written and a file already on disk stays as it is.
  if (data.set_names.empty() || data.scramble_code == 0) return false;
  // A new starting value for each save; it goes unscrambled into the header because the loader
  // needs it to begin.
  const uint32_t initial = plovik::Xorshift::next_global();
  std::vector<uint8_t> buffer(8 + data.set_names.size());
  write_u32(buffer.data(), 2);
  write_u32(buffer.data() + 4, initial);
  std::copy(data.set_names.begin(), data.set_names.end(), buffer.begin() + 8);
  title_scramble_t control{2, initial};
  ScrambleTitleWords(control, data.set_names.size(), buffer.data() + 8, data.scramble_code);
  return SaveFileSafely(data.flag_path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), true);
}

bool SetMeFlag(const char* name, bool save) {
  // An empty name or one starting with '*' can't hold a flag.
  if (!name || !*name || *name == '*') return false;
  size_t entry = 0;
  uint8_t bit = 0;
  if (!find_name(name, "Title: SetMeFlag error", entry, bit)) return false;
  TitleData& data = Title();
  if (data.flag_bits[entry] & bit) return true;
  data.flag_bits[entry] |= bit;
  // The terminator is copied too, since the loader splits the names on it. The early return above
  // keeps a name whose bit is already set from being added twice.
  data.set_names.insert(data.set_names.end(), name, name + std::strlen(name) + 1);
  if (save) SaveTitleFlags();
  return true;
}

bool FindFlag(const char* name) {
  if (!name) return false;
  size_t entry = 0;
  uint8_t bit = 0;
  return find_name(name, "Title: FindFlag error", entry, bit) && (Title().flag_bits[entry] & bit) != 0;
}

void SetSave99Flag(int32_t index, int32_t value) {
  TitleData& data = Title();
  // The cast turns a negative index into a huge one, so one comparison rejects both ends.
  if (static_cast<uint32_t>(index) >= data.flag_bits.size()) return;
  data.flag_bits[static_cast<uint32_t>(index)] = static_cast<uint8_t>(value);
  SaveTitleFlags();
}

int32_t GetSave99Flag(int32_t index) {
  const TitleData& data = Title();
  if (static_cast<uint32_t>(index) >= data.flag_bits.size()) return 0;
  return data.flag_bits[static_cast<uint32_t>(index)];
}

void SetTitleMode(int32_t mode) { Title().pages.mode = mode; }
int32_t GetTitleMode() { return Title().pages.mode; }
void SetTitlePageMax(int32_t value) { store_in_mode(Title().pages.page_max, value); }
void SetTitlePage(int32_t page) { store_in_mode(Title().pages.page, page); }

int32_t GetTitlePage() {
  const TitlePageTable& pages = Title().pages;
  return page_entry_exists(pages.page, pages.mode) ? pages.page[size_t(pages.mode)] : -1;
}

void StepTitlePage(int32_t step) {
  TitlePageTable& pages = Title().pages;
  if (!page_entry_exists(pages.page_max, pages.mode)) return;
  const int32_t last = pages.page_max[size_t(pages.mode)];
  if (last == -1) return;
  const int32_t p = GetTitlePage() + step;
  // Pages run from 1 to the last one and wrap: with 3 pages, stepping forward from 3 gives 1 and
  // back from 1 gives 3.
  SetTitlePage(p <= 0 ? last : (p > last ? 1 : p));
}
