// The executable's identity (path, version, description) and the machine's
// physical memory. The version and description are compiled into the program
// in place of a version resource.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/win_types.h"
#include "plib/basic_string.h"

// The names under which the program keeps its settings and user files.
constexpr const char kMakerKey[] = "KestimarWorks";
constexpr const char kProductKey[] = "ostrawen_9_trial";
constexpr const wchar_t kMakerKeyW[] = L"KestimarWorks";
constexpr const wchar_t kProductKeyW[] = L"ostrawen_9_trial";
// The program's own short name: the log file and temporary files use it.
constexpr const char kProductName[] = "ostrawen_9";
constexpr const wchar_t kProductNameW[] = L"ostrawen_9";

// The fixed file-version record (52 bytes, all 32-bit fields).
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

struct version_strings_t {
  std::wstring description;  // FileDescription
  std::wstring copyright;    // LegalCopyright
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t third = 0;
};

// The executable's full path (game form: backslashes, code page 932).
plovik::string_t GetModulePath();
// The version record of the executable (never null here: it is built in).
const VS_FIXEDFILEINFO* GetExecutableVersion();
// High byte the major part (at most 255), low byte minor x 10 + third (at most
// 255); 256 without a record.
uint16_t GetProductVersionNumber();
uint16_t VersionWordOf(const VS_FIXEDFILEINFO* version);
// Major in bits 24-31, minor in 16-23, third in 0-15; 0 without a record.
uint32_t GetPackedVersion();
uint32_t PackedVersionOf(const VS_FIXEDFILEINFO* version);
// The product description (window title, message box captions, log header).
const char* GetProductDescription();
// The file name of a path (either separator) without its extension: the
// description of an executable that has none.
std::string DescriptionFromModulePath(const std::string& path);
const version_strings_t& ReadVersionStrings();

// Shared objects are never searched in the current folder here, so there is
// nothing to change; kept so callers read as they were designed. Returns TRUE.
BOOL CallSetDllDirectory(const char* path);

// Total physical memory in bytes.
uint64_t GetPhysicalMemorySize();
// "1023byte", "1KB", "1.50MB", ...; negative counts get a leading "-". The text
// lives in the calling thread's buffer, overwritten by its next call.
const char* FormatByteSize(int64_t bytes);
