// The title's process-wide data: scramble code, name and balloon lists, page
// table and title mode, the seen-name flags and their file, with the loaders
// of the title data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bytes of one record of the name and balloon files.
constexpr size_t kTitleNameRecordSize = 64;
// Words scrambled with one running value before it is replaced.
constexpr uint32_t kTitleScrambleBlockWords = 16;

struct TitlePageTable {
  std::vector<int32_t> page_max;  // by title mode
  std::vector<int32_t> page;      // current page by title mode
  int32_t mode = -1;              // −1 none
};

struct TitleData {
  uint32_t scramble_code = 0;  // 0 none loaded
  std::vector<std::string> names;
  std::vector<std::string> balloons;
  TitlePageTable pages;
  std::vector<uint8_t> flag_bits;  // one byte per name entry
  std::vector<uint8_t> set_names;  // each name followed by a zero byte
  std::wstring flag_path;
  uint32_t memory_item = 0;
};

TitleData& Title();

// {mode, running value} of a scramble run.
struct title_scramble_t {
  uint32_t mode;
  uint32_t value;
};
// Scrambles (or unscrambles) the whole 32-bit words of `bytes` in place;
// trailing bytes stay. False without data or for a mode other than 0 to 2.
bool ScrambleTitleWords(title_scramble_t& control, size_t count, uint8_t* bytes, uint32_t code);

// The loaders from bytes already read (null: the file is missing).
bool LoadTitleScrambleBytes(const uint8_t* data, size_t size);
bool LoadTitleNameBytes(const uint8_t* data, size_t size);
bool LoadTitleBalloonBytes(const uint8_t* data, size_t size, bool missing);
bool LoadTitlePageBytes(const uint8_t* data, size_t size);
// Rebuilds the flags from a flag file's bytes (null: missing) and saves them
// back to `path`.
bool LoadTitleFlagBytes(const wchar_t* path, const uint8_t* data, size_t size);

// The same from resolved paths.
bool LoadTitleScrambleData(const char* path);
bool LoadTitleNameData(const char* path);
bool LoadTitleBalloonData(const char* path);
bool LoadTitlePageData(const char* path);
bool LoadTitleFlagData(const wchar_t* path);
bool SaveTitleFlags();

bool SetMeFlag(const char* name, bool save);
bool FindFlag(const char* name);
void SetSave99Flag(int32_t index, int32_t value);
int32_t GetSave99Flag(int32_t index);

// The names of an entry split at "+".
std::vector<std::string> SplitTitleNames(const std::string& entry);

void SetTitleMode(int32_t mode);
int32_t GetTitleMode();
void SetTitlePageMax(int32_t value);
void SetTitlePage(int32_t page);
// −1 when the mode is negative or has no page.
int32_t GetTitlePage();
void StepTitlePage(int32_t step);
