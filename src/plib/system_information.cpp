/*
 * Describes the machine in one SystemInformation record, drawn from /proc, /sys, CPUID, uname and
 * the environment, and can log it while doing so. The functions of system_report below the first
 * helpers work on text and numbers handed to them; the second unnamed namespace asks the system
 * and fills parts of the record. ExamineSystem joins the two in the order processor, operating
 * system, language, memory, drives. Log lines are written as each part is filled, so moving a step
 * also moves its lines in the log.
 */
#include "plib/system_information.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/base/special_folders.h"
#include "plib/log.h"
#include "plib/module_info.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// Without CPUID the feature words are derived from the flags listed in /proc/cpuinfo.
#define OSTRAWEN_HAS_CPUID 1
#else
#define OSTRAWEN_HAS_CPUID 0
#endif

namespace system_report {

namespace {

struct vendor_t {
  const char* id;
  const char* display;
};
// A row's position is the vendor number that kModels refers to and that cpu_feature_line compares
// with 0 and 1, so rows can't be reordered alone. Each display name ends in a blank because the
// model name is printed straight after it.
constexpr vendor_t kVendors[] = {
    {"GenuineIntel", "Intel "},
    {"AuthenticAMD", "AMD "},
    {"CyrixInstead", "Cyrix "},
    {"CentaurHauls", "IDT/Centaur "},
    {"RiseRiseRise", "Rise "},
    {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "},
    {"UMC UMC UMC ", "UMC "},
    {"SiS SiS SiS ", "SiS "},
    {"Geode by NSC", "National Semiconductor "},
    {"VIA VIA VIA ", "VIA Technologies "},
};
// One past the last row of kVendors, so it serves both as the row count of the lookups and as the
// "no match" number. A new vendor row means raising it, along with the last row of kModels.
constexpr int kUnknownVendor = 11;

struct model_t {
  int vendor, family, highest_model;
  const char* name;
};
// Within one vendor and family the rows must ascend by highest_model, since the first row that
// reaches the model wins. Vendor 0, family 6, model 4 passes the rows for 1 and 3 and takes the
// one for 5; a model above its family's last row matches nothing.
constexpr model_t kModels[] = {
    {0, 4, 1, "Intel486(tm) DX"},
    {0, 4, 2, "Intel486 SX"},
    {0, 4, 3, "IntelDX2"},
    {0, 4, 4, "Intel486SL"},
    {0, 4, 5, "IntelSX2"},
    {0, 4, 7, "Write-Back Enhanced IntelDX2"},
    {0, 4, 8, "IntelDX4"},
    {0, 5, 3, "Pentium"},
    {0, 5, 4, "Pentium with MMX technology"},
    {0, 6, 1, "Pentium Pro"},
    {0, 6, 3, "PentiumII"},
    {0, 6, 5, "PentiumII or Celeron or Xeon"},
    {0, 6, 6, "Celeron w/128KB L2"},
    {0, 6, 7, "PentiumIII or Xeon"},
    {0, 6, 8, "PentiumIII or Xeon or Celeron"},
    {0, 6, 10, "PentiumIII Xeon"},
    {0, 6, 11, "PentiumIII"},
    {0, 15, 2, "Pentium4"},
    {1, 4, 0, "Am486 or Am5x86"},
    {1, 5, 3, "K5"},
    {1, 5, 7, "K6"},
    {1, 5, 8, "K6-2"},
    {1, 5, 9, "K6-III"},
    {1, 6, 0, "K7 ES"},
    {1, 6, 2, "Athlon"},
    {1, 6, 3, "Dulon"},
    {1, 6, 6, "Athlon"},
    {1, 6, 7, "Dulon"},
    {2, 4, 4, "MediaGX"},
    {2, 5, 2, "6x86"},
    {2, 5, 4, "GXm"},
    {2, 6, 0, "6x86MX or MII"},
    {2, 6, 6, "III"},
    {3, 5, 4, "WinChip C6"},
    {3, 5, 8, "WinChip 2"},
    {3, 5, 9, "WinChip 3"},
    {4, 5, 2, "mP6"},
    {4, 5, 9, "mP6-II"},
    {5, 5, 0, "Nx586"},
    {6, 5, 4, "Crusoe"},
    {6, 15, 2, "Efficeon"},
    {6, 15, 3, "Efficeon"},
    {11, 0, 0, "Unknown"},
};

// Brand names by brand index 1 to 15; null where there is none.
constexpr const char* kBrands[16] = {
    nullptr,      "Celeron",  "PentiumIII",        "PentiumIII Xeon or Celeron",
    "PentiumIII", nullptr,    "PentiumIII mobile", "Celeron mobile",
    "Pentium4",   "Pentium4", "Pentium4",          "Pentium4 Xeon",
    nullptr,      nullptr,    "Pentium4 Xeon",     nullptr,
};

// Indexed by the two-bit processor type. Each text carries its own leading blank, so type 0 leaves
// no gap in the name.
constexpr const char* kTypeNames[4] = {"", " OverDrive", " Dual", " ???"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool bit(uint32_t word, int n) { return (word >> n) & 1u; }

std::string read_text_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Cuts the text to N - 1 bytes and always terminates it, so an overlong name is shortened rather
// than written past the field. The cut counts bytes, not characters.
template <size_t N>
void copy_text(char (&out)[N], std::string_view text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// "key : value" lines of /proc/cpuinfo and /proc/meminfo.
std::pair<std::string_view, std::string_view> split_field(std::string_view line) {
  // Only the first colon splits the line, so a value may contain more of them. A line without a
  // colon becomes a key with an empty value.
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {trim(line), {}};
  return {trim(line.substr(0, colon)), trim(line.substr(colon + 1))};
}

int to_int(std::string_view text, int fallback) {
  std::string s(text);
  char* end = nullptr;
  // Base 0 accepts decimal, 0x and leading-0 octal, so "0x41" gives 65. Anything after the number
  // is ignored; the fallback applies only when no number starts the text.
  long v = std::strtol(s.c_str(), &end, 0);
  if (end == s.c_str()) return fallback;
  return static_cast<int>(v);
}

}  // namespace

std::string clean_brand_text(std::string_view text) {
  text = trim(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Within a run of white space only the last character stays.
    if (is_space(text[i]) && i + 1 < text.size() && is_space(text[i + 1])) continue;
    out.push_back(text[i]);
  }
  return out;
}

int vendor_index(std::string_view vendor) {
  for (int i = 0; i < kUnknownVendor; ++i)
    if (vendor == kVendors[i].id) return i;
  return kUnknownVendor;
}

const char* vendor_display_name(int index) {
  return index >= 0 && index < kUnknownVendor ? kVendors[index].display : "Unknown ";
}

// Makes up a name for a processor that reports no brand text of its own. The model table is tried
// first, then the brand index; if neither leaves a name, the bare numbers are printed.
std::string processor_name_from_signature(int vendor, int type, int family, int model, int brand_index) {
  const char* name = nullptr;
  for (const model_t& row : kModels) {
    if (row.vendor == vendor && row.family == family && row.highest_model >= model) {
      name = row.name;
      break;
    }
  }
  // An index from 1 to 15 takes precedence over the table row found above. 0 is how CPUID says
  // that it has no brand index, and leaves the row's name in place.
  if (brand_index >= 1 && brand_index <= 15) name = kBrands[brand_index];
  char text[160];
  if (name)
    std::snprintf(text, sizeof text, "%s%s%s Processor", vendor_display_name(vendor), name,
                  kTypeNames[type & 3]);
  else
    std::snprintf(text, sizeof text, "%s Unknown Processor (Type:%02d Family:%d, Model:%d)",
                  vendor_display_name(vendor), type, family, model);
  return text;
}

// Vendor is a number from vendor_index. Within each chain of tests the highest level comes first
// and hides those below it, so a processor with both SSE4.2 and SSE2 lists only SSE4.2. A new
// level therefore belongs above the ones it includes.
std::string cpu_feature_line(const SystemInformation& info, int vendor) {
  std::string line = "CPU Feature:     ";
  const uint32_t edx = info.features_edx, ecx = info.features_ecx, ebx7 = info.structured_features_ebx;
  const uint32_t xedx = info.extended_features_edx, xecx = info.extended_features_ecx;
  if (bit(edx, 0)) line += "FPU ";
  if (bit(edx, 4)) line += "TimeStamp ";
  // For vendor 1 the bit for its extended MMX replaces the plain entry; for others the same bit is
  // not looked at.
  if (vendor == 1 && bit(xedx, 22))
    line += "MMX(AMD) ";
  else if (bit(edx, 23))
    line += "MMX ";
  if (bit(ecx, 20))
    line += "SSE4.2 ";
  else if (bit(ecx, 19))
    line += "SSE4.1 ";
  else if (vendor == 1 && bit(xecx, 6))
    line += "SSE4A ";
  else if (bit(ecx, 9))
    line += "SSSE3 ";
  else if (bit(ecx, 0))
    line += "SSE3 ";
  else if (bit(edx, 26))
    line += "SSE2 ";
  else if (bit(edx, 25))
    line += "SSE ";
  // AVX is a separate chain from SSE, so one processor can show an entry from each.
  if (bit(ebx7, 16))
    line += "AVX-512 ";
  else if (bit(ebx7, 5))
    line += "AVX2 ";
  else if (bit(ecx, 28))
    line += "AVX ";
  if (bit(ebx7, 8))
    line += "BMI2 ";
  else if (bit(ebx7, 3))
    line += "BMI1 ";
  if (bit(ecx, 12)) line += "FMA ";
  if (vendor == 1 && bit(xecx, 16)) line += "FMA4 ";
  // The same bit, 29 of the extended EDX word, reports 64-bit mode for all vendors; only the label
  // differs. The vendor 1 branch also covers features that are tested for no other vendor.
  if (vendor == 0) {
    if (bit(xedx, 29)) line += "Intel64 ";
  } else if (vendor == 1) {
    if (bit(xedx, 30))
      line += "3DNow!(Ex) ";
    else if (bit(xedx, 31))
      line += "3DNow! ";
    if (bit(xecx, 8)) line += "3DNowPrefetch ";
    if (bit(xedx, 29)) line += "AMD64 ";
  } else if (bit(xedx, 29)) {
    line += "x86-64 ";
  }
  return line;
}

// The clock comes in units of 10 kHz, so 100000 is 1 GHz. 93350 prints as 933.50MHz. 240000 prints
// as 2.40GHz: 240000 / 100000 gives 2, and 240000 / 1000 = 240 leaves 40. Further digits are cut,
// not rounded, so 239999 shows 2.39GHz.
std::string cpu_clock_line(uint32_t clock) {
  char text[64];
  if (clock < 100000)
    std::snprintf(text, sizeof text, "CPU Frequency:   %d.%02dMHz", static_cast<int>(clock / 100),
                  static_cast<int>(clock % 100));
  else
    std::snprintf(text, sizeof text, "CPU Frequency:   %d.%02dGHz", static_cast<int>(clock / 100000),
                  static_cast<int>((clock / 1000) % 100));
  return text;
}

// Counts of 0 or 1 are left out, so a single-core machine may yield no lines at all. The first
// line is meant to follow the label "CPU Number of    " that ExamineSystem logs; later ones are
// indented by 17 blanks, the width of that label.
std::vector<std::string> cpu_count_lines(uint32_t physical_cores, uint32_t logical_threads,
                                         uint32_t logical_processors) {
  std::vector<std::string> lines;
  const std::pair<const char*, uint32_t> counts[] = {
      {"Physical cores:     %d", physical_cores},
      {"Logical threads:    %d", logical_threads},
      {"Logical processors: %d", logical_processors},
  };
  for (const auto& [format, count] : counts) {
    if (count <= 1) continue;
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    lines.push_back((lines.empty() ? std::string() : std::string(17, ' ')) + text);
  }
  return lines;
}

// Walks the text line by line, one block per logical processor. Threads and cores are counted over
// all blocks, while name, family, clock and flags come from the first block only.
cpu_info_t parse_cpuinfo(std::string_view text) {
  cpu_info_t info;
  // Core ids repeat in each package, and threads of one core share an id, so the pair of package
  // and core is what identifies a core. Two threads that both report package 0, core 3 add one
  // entry.
  std::set<std::pair<int, int>> cores;
  int physical_id = 0;
  bool first = true;
  bool any_core_id = false;
  size_t pos = 0;
  // The bound includes text.size(), so one last empty line may be parsed; its empty key matches
  // nothing.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    auto [key, value] = split_field(text.substr(pos, end - pos));
    pos = end + 1;
    if (key == "processor") {
      ++info.logical_threads;
      // The second "processor" line ends the first block. Fields that stand before any such line
      // still count as the first processor's.
      if (info.logical_threads > 1) first = false;
    } else if (key == "physical id") {
      // Kept until the next such line, so it must precede the "core id" it belongs to; without
      // one, package 0 is assumed.
      physical_id = to_int(value, 0);
    } else if (key == "core id") {
      cores.emplace(physical_id, to_int(value, 0));
      any_core_id = true;
    }
    if (!first) continue;
    if (key == "vendor_id" && info.vendor.empty()) {
      info.vendor = std::string(value);
    } else if ((key == "model name" || key == "Processor" || key == "cpu model") && info.name.empty()) {
      info.name = clean_brand_text(value);
    } else if (key == "cpu family") {
      info.family = to_int(value, -1);
    } else if (key == "model") {
      info.model = to_int(value, -1);
    } else if (key == "stepping") {
      info.stepping = to_int(value, -1);
    } else if (key == "cpu MHz" && info.mhz_times_100 == 0) {
      double mhz = std::strtod(std::string(value).c_str(), nullptr);
      // Rounds to units of 10 kHz: 2394.454 MHz becomes 239445. The range test also drops NaN and
      // keeps the product well inside 32 bits.
      if (mhz > 0 && mhz < 1e6) info.mhz_times_100 = static_cast<uint32_t>(mhz * 100.0 + 0.5);
    } else if ((key == "flags" || key == "Features") && info.flags.empty()) {
      std::istringstream words{std::string(value)};
      for (std::string word; words >> word;) info.flags.push_back(word);
    }
  }
  // Where no line names a core id, each thread is taken as a core of its own.
  info.physical_cores = any_core_id ? static_cast<uint32_t>(cores.size()) : info.logical_threads;
  return info;
}

// Sets the same bits that read_cpuid would take from the processor, so cpu_feature_line works
// alike with either source: "avx2" sets bit 5 of structured_features_ebx. Bits are only added, so
// the words must start at zero. Flags not in the table are ignored.
void features_from_flags(const std::vector<std::string>& flags, SystemInformation* info) {
  struct flag_bit_t {
    const char* flag;
    // A pointer to member, so each row selects the word of the record that its bit belongs to.
    uint32_t SystemInformation::*word;
    int bit;
  };
  // The names are the kernel's spelling, which can differ from the usual one: "pni" is SSE3.
  static constexpr flag_bit_t kFlagBits[] = {
      {"fpu", &SystemInformation::features_edx, 0},
      {"tsc", &SystemInformation::features_edx, 4},
      {"mmx", &SystemInformation::features_edx, 23},
      {"sse", &SystemInformation::features_edx, 25},
      {"sse2", &SystemInformation::features_edx, 26},
      {"pni", &SystemInformation::features_ecx, 0},
      {"ssse3", &SystemInformation::features_ecx, 9},
      {"fma", &SystemInformation::features_ecx, 12},
      {"sse4_1", &SystemInformation::features_ecx, 19},
      {"sse4_2", &SystemInformation::features_ecx, 20},
      {"avx", &SystemInformation::features_ecx, 28},
      {"bmi1", &SystemInformation::structured_features_ebx, 3},
      {"avx2", &SystemInformation::structured_features_ebx, 5},
      {"bmi2", &SystemInformation::structured_features_ebx, 8},
      {"avx512f", &SystemInformation::structured_features_ebx, 16},
      {"mmxext", &SystemInformation::extended_features_edx, 22},
      {"lm", &SystemInformation::extended_features_edx, 29},
      {"3dnowext", &SystemInformation::extended_features_edx, 30},
      {"3dnow", &SystemInformation::extended_features_edx, 31},
      {"sse4a", &SystemInformation::extended_features_ecx, 6},
      {"3dnowprefetch", &SystemInformation::extended_features_ecx, 8},
      {"fma4", &SystemInformation::extended_features_ecx, 16},
  };
  for (const std::string& flag : flags)
    for (const flag_bit_t& fb : kFlagBits)
      if (flag == fb.flag) info->*fb.word |= 1u << fb.bit;
}

// Builds "caption (machine) release", leaving out blank parts. With no os-release text, machine
// x86_64 and release 6.1.0 the result is "Linux (x86_64) 6.1.0".
std::string os_text(std::string_view os_release, std::string_view machine, std::string_view release) {
  std::string pretty, name, version;
  size_t pos = 0;
  while (pos < os_release.size()) {
    size_t end = os_release.find('\n', pos);
    if (end == std::string_view::npos) end = os_release.size();
    std::string_view line = trim(os_release.substr(pos, end - pos));
    pos = end + 1;
    size_t eq = line.find('=');
    // The test for '=' has to come first: it also drops empty lines, on which front() would be
    // undefined.
    if (eq == std::string_view::npos || line.front() == '#') continue;
    std::string_view key = line.substr(0, eq);
    std::string_view raw = line.substr(eq + 1);
    // Shell quoting: single or double quotes, backslash escapes in double.
    std::string value;
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
      char quote = raw.front();
      for (size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
        // Steps over the backslash so that the next character is taken literally, even a closing
        // quote. A backslash at the very end of the line has nothing to escape and is kept.
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value.push_back(raw[i]);
      }
    } else {
      value = std::string(raw);
    }
    // No early exit, so a key that occurs twice keeps its last value.
    if (key == "PRETTY_NAME") pretty = value;
    if (key == "NAME") name = value;
    if (key == "VERSION") version = value;
  }
  std::string caption = std::string(trim(pretty));
  // The outer trim removes the joining blank when either name or version is missing, and leaves an
  // empty caption when both are.
  if (caption.empty()) caption = std::string(trim(name + " " + version));
  if (caption.empty()) caption = "Linux";
  // As the management service's fields: caption, (architecture), version.
  std::string text = caption;
  if (!trim(machine).empty()) {
    text += " (";
    text += trim(machine);
    text += ')';
  }
  if (!trim(release).empty()) {
    text += ' ';
    text += trim(release);
  }
  return text;
}

// Drops the encoding and modifier and uses a hyphen: "ja_JP.UTF-8" becomes "ja-JP". An empty
// locale, or one that starts with '.' or '@', gives "C".
std::string language_name(std::string_view locale) {
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty()) return "C";
  std::string name(base);
  std::replace(name.begin(), name.end(), '_', '-');
  return name.substr(0, 31);
}

// The file system type decides first and the mount point only at the end, so a network share
// mounted below /media/ is still remote. DRIVE_UNKNOWN marks kernel and helper file systems, which
// fill_drives leaves out. A type in none of the lists counts as a fixed disk.
int32_t drive_type_of(std::string_view fs_type, std::string_view mount_point) {
  static constexpr std::string_view kPseudo[] = {
      "proc",       "sysfs",        "devtmpfs",  "devpts",   "securityfs",      "cgroup",
      "cgroup2",    "pstore",       "bpf",       "debugfs",  "tracefs",         "mqueue",
      "hugetlbfs",  "autofs",       "configfs",  "fusectl",  "binfmt_misc",     "efivarfs",
      "nsfs",       "rpc_pipefs",   "selinuxfs", "squashfs", "fuse.gvfsd-fuse", "fuse.portal",
      "fuse.lxcfs", "ramfs_pseudo", "none",
  };
  for (std::string_view pseudo : kPseudo)
    if (fs_type == pseudo) return DRIVE_UNKNOWN;
  static constexpr std::string_view kRemote[] = {"nfs",        "nfs4", "cifs", "smb3",      "smbfs",   "9p",
                                                 "fuse.sshfs", "afs",  "ceph", "glusterfs", "virtiofs"};
  for (std::string_view remote : kRemote)
    if (fs_type == remote) return DRIVE_REMOTE;
  if (fs_type == "iso9660" || fs_type == "udf") return DRIVE_CDROM;
  if (fs_type == "tmpfs" || fs_type == "ramfs") return DRIVE_RAMDISK;
  // 7 and 11 are the lengths of the two prefixes with their closing slash, so a mount on /media
  // itself is not removable. substr accepts shorter paths.
  if (mount_point.substr(0, 7) == "/media/" || mount_point.substr(0, 11) == "/run/media/")
    return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

std::vector<mount_t> parse_mounts(std::string_view text) {
  // Fields are separated by blanks; blanks inside a field are written \040.
  auto unescape = [](std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
      // An escape is a backslash and three octal digits. The first may be at most 3, which keeps
      // the value within a byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Anything else is
      // copied as it stands.
      if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
          field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
        out.push_back(
            static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
        i += 3;
      } else {
        out.push_back(field[i]);
      }
    }
    return out;
  };
  std::vector<mount_t> mounts;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // The line is split before its fields are unescaped; the other way round, a blank in a mount
    // point would break the field in two.
    std::istringstream fields{std::string(text.substr(pos, end - pos))};
    pos = end + 1;
    std::string device, mount_point, fs_type;
    // Needs the first three fields and ignores the rest; a shorter or empty line is skipped.
    if (!(fields >> device >> mount_point >> fs_type)) continue;
    mounts.push_back({unescape(device), unescape(mount_point), unescape(fs_type)});
  }
  return mounts;
}

std::vector<std::string> parse_swap_files(std::string_view text) {
  std::vector<std::string> files;
  // The loop starts on the newline that ends the heading. Empty text, as from an unreadable file,
  // has none, so the result is empty.
  size_t pos = text.find('\n');  // the heading line
  while (pos != std::string_view::npos && pos < text.size()) {
    size_t start = pos + 1;
    size_t end = text.find('\n', start);
    // At the last line end is npos, which substr takes as "up to the end"; the same npos then
    // stops the loop.
    std::istringstream fields{
        std::string(text.substr(start, end == std::string_view::npos ? end : end - start))};
    pos = end;
    std::string name, type;
    // Swap partitions have another type and are left out, since they lie on no mounted folder that
    // could be matched to a drive.
    if (fields >> name >> type && type == "file") files.push_back(name);
  }
  return files;
}

// Only fixed drives show sizes. The amounts are held at INT64_MAX before the cast because
// FormatByteSize is given a signed number, and a larger one would turn negative.
std::string drive_line(const std::string& prefix, char letter, int32_t type, uint64_t total,
                       uint64_t total_free, const std::string& attributes) {
  char text[512];
  switch (type) {
    case DRIVE_REMOVABLE:
      std::snprintf(text, sizeof text, "%s %c: %s%s", prefix.c_str(), letter,
                    letter <= 'C' ? "FDD" : "Removable", attributes.c_str());
      break;
    case DRIVE_FIXED: {
      // Copied into a string before FormatByteSize is called again, so the line stays right even
      // if both calls return the same buffer.
      std::string total_text = FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(total, INT64_MAX)));
      std::snprintf(text, sizeof text, "%s %c: HDD %s(free: %s)%s", prefix.c_str(), letter,
                    total_text.c_str(),
                    FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(total_free, INT64_MAX))),
                    attributes.c_str());
      break;
    }
    case DRIVE_REMOTE:
      std::snprintf(text, sizeof text, "%s %c: Remote Drive%s", prefix.c_str(), letter, attributes.c_str());
      break;
    case DRIVE_CDROM:
      std::snprintf(text, sizeof text, "%s %c: ODD%s", prefix.c_str(), letter, attributes.c_str());
      break;
    case DRIVE_RAMDISK:
      std::snprintf(text, sizeof text, "%s %c: RAM Drive%s", prefix.c_str(), letter, attributes.c_str());
      break;
    default:
      std::snprintf(text, sizeof text, "%s %c: Unknown Drive%s", prefix.c_str(), letter, attributes.c_str());
      break;
  }
  return text;
}

}  // namespace system_report

namespace {

using namespace system_report;

// With available false the other members stay empty and the caller relies on /proc/cpuinfo alone.
struct cpuid_t {
  bool available = false;
  std::string vendor;
  uint32_t signature = 0;
  std::string brand;
};

// Fills the feature words from CPUID where the processor has it.
cpuid_t read_cpuid(SystemInformation* info) {
  cpuid_t result;
#if OSTRAWEN_HAS_CPUID
  unsigned a, b, c, d;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return result;
  result.available = true;
  // The highest basic leaf the processor answers; each later leaf is asked for only if it lies
  // within its range.
  unsigned highest = a;
  char vendor[13];
  // CPUID spreads the twelve vendor characters over EBX, EDX and ECX, in that order, without a
  // terminator.
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  result.vendor = vendor;
  if (highest >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    result.signature = a;
    info->brand_index = static_cast<int32_t>(b & 0xFF);
    info->features_edx = d;
    info->features_ecx = c;
  }
  if (highest >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) info->structured_features_ebx = b;
  // Extended leaves have a maximum of their own, which is 0 where they are not supported, so both
  // tests below then fail.
  unsigned extended = __get_cpuid_max(0x80000000u, nullptr);
  if (extended >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    info->extended_features_edx = d;
    info->extended_features_ecx = c;
  }
  if (extended >= 0x80000004u) {
    // Three leaves of 16 bytes make 48; the 49th stays zero and ends the text even when all 48 are
    // used.
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      unsigned regs[4];
      __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
      std::memcpy(brand + leaf * 16, regs, 16);
    }
    result.brand = brand;
  }
#else
  (void)info;
#endif
  return result;
}

// The processors counted from processor 0 up, as a 32-bit affinity mask of
// the system would show them.
uint32_t count_logical_processors() {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  // A failed sysconf returns -1 and becomes 1. The upper limit is the number of bits in the mask.
  return static_cast<uint32_t>(std::clamp(online, 1L, 32L));
}

// The clock of the processor: the highest frequency the kernel knows, else
// the current one of /proc/cpuinfo; in 10 kHz units.
uint32_t processor_clock(const cpu_info_t& cpu) {
  std::string max_khz = read_text_file("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  long khz = std::strtol(max_khz.c_str(), nullptr, 10);
  // The file holds kHz: 3600000 becomes 360000, or 3.60 GHz. A missing file reads as empty text
  // and gives 0, which leads to the fallback.
  if (khz > 0) return static_cast<uint32_t>(khz / 10);
  return cpu.mhz_times_100;
}

// Fills the record from sysinfo and refines it from /proc. If sysinfo fails, only dwLength is set
// and the other fields keep what the caller put there, zeros in ExamineSystem.
void fill_memory(MEMORYSTATUSEX* memory) {
  memory->dwLength = sizeof(MEMORYSTATUSEX);
  struct sysinfo si;
  if (sysinfo(&si) != 0) return;
  // sysinfo counts in multiples of mem_unit; a unit of 0 is read as plain bytes.
  uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  uint64_t total = uint64_t{si.totalram} * unit;
  uint64_t available = uint64_t{si.freeram + si.bufferram} * unit;
  // MemAvailable counts the caches that can be given back as well.
  std::string meminfo = read_text_file("/proc/meminfo");
  size_t at = meminfo.find("MemAvailable:");
  if (at != std::string::npos) {
    // 13 is the length of "MemAvailable:". strtoull skips the blanks after it, and the number is
    // in units of 1024 bytes. If it is missing or 0, the estimate from free and buffer memory
    // stays.
    unsigned long long kb = std::strtoull(meminfo.c_str() + at + 13, nullptr, 10);
    if (kb > 0) available = kb * 1024ull;
  }
  memory->ullTotalPhys = total;
  // The limit keeps the subtraction in the next line from wrapping. With 16 GB in total and 4 GB
  // available, the load is 12 * 100 / 16 = 75.
  memory->ullAvailPhys = std::min(available, total);
  memory->dwMemoryLoad = total ? static_cast<DWORD>((total - memory->ullAvailPhys) * 100 / total) : 0;
  // The page file fields cover memory and swap together, so they exceed the physical amounts only
  // by the swap.
  memory->ullTotalPageFile = total + uint64_t{si.totalswap} * unit;
  memory->ullAvailPageFile = memory->ullAvailPhys + uint64_t{si.freeswap} * unit;
  // The address space of a user process and what this one has not taken.
  uint64_t space = sizeof(void*) == 8 ? (1ull << 47) : (3ull << 30);
  memory->ullTotalVirtual = space;
  std::string status = read_text_file("/proc/self/status");
  size_t vm = status.find("VmSize:");
  uint64_t used = vm == std::string::npos ? 0 : std::strtoull(status.c_str() + vm + 7, nullptr, 10) * 1024ull;
  // Both amounts are unsigned, so a used size beyond the assumed space must give 0 instead of
  // wrapping.
  memory->ullAvailVirtual = used < space ? space - used : 0;
  memory->ullAvailExtendedVirtual = 0;
}

// A path that can't be examined counts as lying on another device.
bool same_device(const std::string& path, dev_t device) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == device;
}

// Gives each real mounted file system a drive letter in the order of the mount table and fills the
// matching entry of info->drives. The entries must be zeroed beforehand: skipped letters and
// failed size queries write nothing.
void fill_drives(SystemInformation* info, bool write_log) {
  std::vector<mount_t> mounts = parse_mounts(read_text_file("/proc/self/mounts"));
  std::vector<std::string> swaps = parse_swap_files(read_text_file("/proc/swaps"));
  std::string temp = platform::temp_folder();
  struct stat root_info, temp_info;
  bool have_root = ::stat("/", &root_info) == 0;
  bool have_temp = ::stat(temp.c_str(), &temp_info) == 0;

  if (write_log) LogText("Drive List:     ");
  std::set<dev_t> seen;
  int letter = 2;  // A and B were floppy drives
  bool any = false;
  for (const mount_t& mount : mounts) {
    // letter is also the index into info->drives, so the list ends at Z and further mounts are
    // dropped.
    if (letter >= 26) break;
    int32_t type = drive_type_of(mount.fs_type, mount.mount_point);
    if (type == DRIVE_UNKNOWN) continue;
    struct stat where;
    // A single file can be a mount point too; only folders count as drives.
    if (::stat(mount.mount_point.c_str(), &where) != 0 || !S_ISDIR(where.st_mode)) continue;
    bool is_root = mount.mount_point == "/";
    bool is_temp = have_temp && where.st_dev == temp_info.st_dev;
    // A RAM disk is a drive only where the temporary folder is; the others
    // are the system's own scratch space.
    if (type == DRIVE_RAMDISK && !is_temp) continue;
    // A file system mounted in several places is listed once, at its first usable mount. The check
    // follows the filters above, so a mount they reject doesn't use up the device.
    if (!seen.insert(where.st_dev).second) continue;
    system_drive_t& drive = info->drives[letter];
    drive.present = 1;
    drive.type = type;
    copy_text(drive.mount_point, mount.mount_point);
    std::string attributes;
    // Compares devices as well as the path, since the root's file system may have been listed
    // first under another mount point.
    if (is_root || (have_root && where.st_dev == root_info.st_dev)) attributes += ", system";
    if (is_temp) attributes += ", temporary";
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
      for (const std::string& swap : swaps)
        if (same_device(swap, where.st_dev)) {
          attributes += ", pagefile";
          break;
        }
    }
    if (type == DRIVE_FIXED) {
      struct statvfs fs;
      if (::statvfs(mount.mount_point.c_str(), &fs) == 0) {
        // f_blocks and f_bavail count in units of f_frsize. f_bavail leaves out the blocks
        // reserved for the superuser, so it shows what ordinary programs can use.
        drive.total = uint64_t{fs.f_blocks} * fs.f_frsize;
        drive.total_free = uint64_t{fs.f_bavail} * fs.f_frsize;
      }
    }
    // The first drive goes after the label "Drive List:     "; later ones are indented by 16
    // blanks, its width.
    if (write_log)
      LogPrintf("%s", drive_line(any ? std::string(16, ' ') : std::string(), static_cast<char>('A' + letter),
                                 type, drive.total, drive.total_free, attributes)
                          .c_str());
    any = true;
    ++letter;
  }
  if (write_log && !any) LogPrintf("%s", "");
}

}  // namespace

SystemInformation ExamineSystem(bool write_log) {
  CallSetDllDirectory("");
  SystemInformation info;
  // Has to precede every other write to the record: feature bits are only added, and parts that
  // can't be determined are left as zero.
  std::memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.logical_processors = count_logical_processors();
  if (write_log) LogPrintf("\r\n[Information]");

  cpu_info_t cpu = parse_cpuinfo(read_text_file("/proc/cpuinfo"));
  cpuid_t id = read_cpuid(&info);
  if (!id.available) features_from_flags(cpu.flags, &info);
  bool examined = id.available || cpu.logical_threads > 0;
  if (examined) {
    // The kernel's text is preferred for vendor and name; CPUID fills in when it is empty.
    std::string vendor = !cpu.vendor.empty() ? cpu.vendor : id.vendor;
    int vendor_number = vendor_index(vendor);
    copy_text(info.vendor, vendor);
    std::string name = !cpu.name.empty() ? cpu.name : clean_brand_text(id.brand);
    copy_text(info.name, name);
    if (write_log) {
      LogPrintf("CPU Vendor:      %s", info.vendor);
      LogPrintf("%s", cpu_feature_line(info, vendor_number).c_str());
    }
    int type = 0, family = cpu.family, model = cpu.model, stepping = cpu.stepping;
    if (id.available) {
      // These are the signature's basic fields, the numbering kModels uses, and they replace the
      // kernel's numbers. Signature 0x906EA gives type 0, family 6, model 14, stepping 10; its
      // extended bits are not included.
      type = static_cast<int>((id.signature >> 12) & 3);
      family = static_cast<int>((id.signature >> 8) & 15);
      model = static_cast<int>((id.signature >> 4) & 15);
      stepping = static_cast<int>(id.signature & 15);
    }
    // A negative family means that none could be read, and then the whole line is left out.
    if (write_log && family >= 0)
      LogPrintf("CPU ID:          Type:%02x Family:%02x Model:%02x Stepping:%02x", type, family,
                std::max(model, 0), std::max(stepping, 0));
    if (info.name[0] == 0)
      copy_text(info.name, processor_name_from_signature(vendor_number, type, std::max(family, 0),
                                                         std::max(model, 0), info.brand_index));
    if (write_log) LogPrintf("CPU Detected:    %s", info.name);

    info.physical_cores = std::max<uint32_t>(cpu.physical_cores, 1);
    // A processor description without "processor" lines falls back to the count of processors
    // online, and to 1 if that fails.
    info.logical_threads = cpu.logical_threads
                               ? cpu.logical_threads
                               : static_cast<uint32_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    info.clock = processor_clock(cpu);
    if (write_log && info.clock) LogPrintf("%s", cpu_clock_line(info.clock).c_str());
    std::vector<std::string> counts =
        cpu_count_lines(info.physical_cores, info.logical_threads, info.logical_processors);
    if (write_log && !counts.empty()) {
      LogText("CPU Number of    ");
      for (const std::string& line : counts) LogPrintf("%s", line.c_str());
    }
  }

  // Every version flag: a current system offers what each of them stood for.
  info.os_flags = OS_VISTA_OR_LATER | OS_7_OR_LATER | OS_8_OR_LATER | OS_8_1_OR_LATER | OS_10_OR_LATER;
  struct utsname uts;
  std::string machine, release;
  if (uname(&uts) == 0) {
    machine = uts.machine;
    release = uts.release;
  }
  std::string os_release = read_text_file("/etc/os-release");
  // The second path is the system's own copy, read when the first is missing or empty.
  if (os_release.empty()) os_release = read_text_file("/usr/lib/os-release");
  copy_text(info.os, os_text(os_release, machine, release));
  if (write_log) LogPrintf("OS:              %s", info.os);

  // The usual POSIX order of precedence; a variable that is set but empty counts as unset.
  const char* locale = std::getenv("LC_ALL");
  if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
  if (!locale || !*locale) locale = std::getenv("LANG");
  copy_text(info.language, language_name(locale ? locale : ""));
  if (write_log) LogPrintf("Language:        %s", info.language);

  fill_memory(&info.memory);
  if (write_log)
    LogPrintf("Memory:          %s",
              FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(info.memory.ullTotalPhys, INT64_MAX))));

  fill_drives(&info, write_log);
  return info;
}

const SystemInformation& CollectSystemInformation() {
  // The first call examines and logs, and threads arriving meanwhile wait for it. Later calls
  // return the same record, so free memory and drive space stay as they were at that moment.
  static const SystemInformation info = ExamineSystem(true);
  return info;
}
