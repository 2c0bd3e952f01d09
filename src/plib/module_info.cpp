/*
 * Describes the running program and its machine: module path, version, description and memory
 * size, plus a formatter for byte counts. The version constants feed both the fixed record and the
 * wide strings, so those two agree. The packed version numbers are computed from the record, and
 * the narrow description falls back to the module's file name when its constant is empty.
 */
#include "plib/module_info.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"

namespace {

// The program's version and description, in place of a version resource.
constexpr uint16_t kVersionMajor = 1;
constexpr uint16_t kVersionMinor = 0;
constexpr uint16_t kVersionThird = 0;
// The narrow and wide descriptions are separate literals, so a change to one must be repeated in
// the other.
constexpr const char kDescription[] = "ostrawen_9 trial";
constexpr const wchar_t kDescriptionW[] = L"ostrawen_9 trial";
constexpr const wchar_t kCopyrightW[] = L"(C) KestimarWorks";

// The major part sits in the high 16 bits of an MS field and the minor in the low 16; the third
// part fills the high half of the LS field. The functions below unpack with the same shifts.
constexpr VS_FIXEDFILEINFO kVersionRecord = {
    0xFEEF04BDu,                                      // signature
    0x00010000u,                                      // structure version 1.0
    (uint32_t{kVersionMajor} << 16) | kVersionMinor,  // file version
    uint32_t{kVersionThird} << 16,                    //
    (uint32_t{kVersionMajor} << 16) | kVersionMinor,  // product version
    uint32_t{kVersionThird} << 16,                    //
    0x3Fu,                                            // flags mask
    0,                                                // flags
    0x00040004u,                                      // OS: NT, 32-bit Windows
    0x1u,                                             // type: application
    0,                                                // subtype
    0,                                                // date
    0,
};

}  // namespace

plovik::string_t GetModulePath() {
  char path[32768];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path that does not fit returns the buffer size, so this also rejects a cut path; either
  // failure gives an empty string.
  if (n == 0 || n >= sizeof path) return plovik::string_t();
  return plovik::string_t(path, static_cast<int32_t>(n));
}

const VS_FIXEDFILEINFO* GetExecutableVersion() { return &kVersionRecord; }

uint16_t VersionWordOf(const VS_FIXEDFILEINFO* version) {
  // The same value as version 1.0, (1 << 8) | 0, so callers cannot tell a missing record from that
  // version.
  if (!version) return 256;
  uint32_t major = version->dwProductVersionMS >> 16;
  uint32_t minor = version->dwProductVersionMS & 0xFFFF;
  uint32_t third = version->dwProductVersionLS >> 16;
  uint32_t high = major > 255 ? 255 : major;
  // Parts 1, 2, 3 give low 23 and the result 279. A third part above 9 runs into the next minor: 2
  // and 10 give 30, just like 3 and 0.
  uint32_t low = minor * 10 + third;
  if (low > 255) low = 255;
  return static_cast<uint16_t>((high << 8) | low);
}

uint16_t GetProductVersionNumber() { return VersionWordOf(GetExecutableVersion()); }

uint32_t PackedVersionOf(const VS_FIXEDFILEINFO* version) {
  if (!version) return 0;
  // Major and minor are masked here, not capped as in VersionWordOf, so a minor of 256 becomes 0.
  // Parts 1, 2, 3 give 0x01020003.
  uint32_t major = (version->dwProductVersionMS >> 16) & 0xFF;
  uint32_t minor = version->dwProductVersionMS & 0xFF;
  uint32_t third = version->dwProductVersionLS >> 16;
  return (major << 24) | (minor << 16) | third;
}

uint32_t GetPackedVersion() { return PackedVersionOf(GetExecutableVersion()); }

std::string DescriptionFromModulePath(const std::string& path) {
  size_t start = path.find_last_of("\\/");
  std::string name = start == std::string::npos ? path : path.substr(start + 1);
  // Searched after the folders are cut off, so a dot in a folder name does no harm. Only the last
  // extension goes: "a.b.exe" gives "a.b".
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

const char* GetProductDescription() {
  // Built once on the first call and kept, so the returned pointer stays valid between calls.
  static const std::string description = [] {
    std::string text = kDescription;
    if (text.empty()) text = DescriptionFromModulePath(GetModulePath().to_std_string());
    return text;
  }();
  return description.c_str();
}

const version_strings_t& ReadVersionStrings() {
  static const version_strings_t strings{kDescriptionW, kCopyrightW, kVersionMajor, kVersionMinor,
                                         kVersionThird};
  return strings;
}

BOOL CallSetDllDirectory(const char*) { return TRUE; }

uint64_t GetPhysicalMemorySize() {
  struct sysinfo info;
  if (sysinfo(&info) == 0 && info.totalram > 0) {
    // totalram counts blocks of mem_unit bytes; a unit of 0 is taken as single bytes. Widening
    // before the multiplication keeps the product from overflowing a 32-bit long.
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return static_cast<uint64_t>(info.totalram) * unit;
  }
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  return 0;
}

const char* FormatByteSize(int64_t bytes) {
  static constexpr const char* kUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};
  thread_local char text[32];
  // The most negative count has no positive twin: it is shown as the largest.
  uint64_t v = bytes >= 0
                   ? static_cast<uint64_t>(bytes)
                   : (bytes == INT64_MIN ? static_cast<uint64_t>(INT64_MAX) : static_cast<uint64_t>(-bytes));
  const char* sign = bytes < 0 ? "-" : "";
  uint64_t previous = v;
  size_t unit = 0;
  // previous keeps the value one unit down, whose remainder gives the decimals. 1572864 bytes
  // become 1536 KB, then 1 MB with 512 left over, and 512 * 100 / 1024 = 50 prints "1.50MB".
  while (v >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    previous = v;
    v /= 1024;
    ++unit;
  }
  // Bytes and KB are shown whole. Everything is cut, not rounded: 1048575 prints "1023KB", and the
  // decimals never exceed 99.
  if (unit >= 2)
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64 "%s", sign, v, (previous % 1024) * 100 / 1024,
                  kUnits[unit]);
  else
    std::snprintf(text, sizeof text, "%s%" PRIu64 "%s", sign, v, kUnits[unit]);
  return text;
}
