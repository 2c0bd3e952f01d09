// The machine report: processor, counts and clock, operating system, language,
// memory and drives, examined once per process. The first examination writes
// the "[Information]" block of the log.
//
// Drives: the file systems mounted here are given the letters C to Z in the
// order the system lists them (pseudo file systems, bind mounts of a file
// system already listed and snapshot images are left out). The drive holding
// "/" is the system drive; the one holding the temporary folder is marked
// temporary; one holding an active swap file is marked as holding the page
// file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

// The extended memory status, 64-bit counts.
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;  // physical memory and swap
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};

// Drive types.
constexpr int32_t DRIVE_UNKNOWN = 0;
constexpr int32_t DRIVE_NO_ROOT_DIR = 1;
constexpr int32_t DRIVE_REMOVABLE = 2;
constexpr int32_t DRIVE_FIXED = 3;
constexpr int32_t DRIVE_REMOTE = 4;
constexpr int32_t DRIVE_CDROM = 5;
constexpr int32_t DRIVE_RAMDISK = 6;

// Operating-system flags (a current system has all of them).
constexpr uint32_t OS_VISTA_OR_LATER = 1u << 0;
constexpr uint32_t OS_7_OR_LATER = 1u << 1;
constexpr uint32_t OS_8_OR_LATER = 1u << 2;
constexpr uint32_t OS_8_1_OR_LATER = 1u << 3;
constexpr uint32_t OS_10_OR_LATER = 1u << 4;

struct system_drive_t {
  int32_t present;
  int32_t type;           // DRIVE_*
  uint64_t total_free;    // fixed disks only
  uint64_t total;         // fixed disks only
  char mount_point[256];  // where the drive is mounted (empty when absent)
};

struct SystemInformation {
  uint32_t size;          // sizeof(SystemInformation)
  uint32_t features_edx;  // CPUID leaf 1
  uint32_t features_ecx;
  uint32_t structured_features_ebx;  // leaf 7, sub-leaf 0
  uint32_t extended_features_edx;    // leaf 0x80000001
  uint32_t extended_features_ecx;
  uint32_t clock;       // in 10 kHz units; 0 when unknown
  int32_t brand_index;  // low byte of leaf 1 EBX
  char vendor[16];
  char name[64];
  uint32_t logical_processors;  // at least 1
  uint32_t physical_cores;      // 0 when the processor could not be examined
  uint32_t logical_threads;
  uint32_t os_flags;  // OS_*
  char os[256];
  char language[32];
  MEMORYSTATUSEX memory;
  system_drive_t drives[26];  // A to Z
};

// The record, filled (and the log block written) by the first call.
const SystemInformation& CollectSystemInformation();
// Examines the machine afresh; writes the log block when asked.
SystemInformation ExamineSystem(bool write_log);

// The pieces of the report, each from the text the system gives.
namespace system_report {

// Leading and trailing white space removed, every run of white space shrunk
// to its last character.
std::string clean_brand_text(std::string_view text);
// Index in the vendor table (11 for any other vendor) and its display name.
int vendor_index(std::string_view vendor);
const char* vendor_display_name(int index);
// "%s%s%s Processor" from the model and brand tables, or the unknown form.
std::string processor_name_from_signature(int vendor, int type, int family, int model, int brand_index);
// "CPU Feature:     " and the feature words.
std::string cpu_feature_line(const SystemInformation& info, int vendor);
// "CPU Frequency:   ..." for a clock in 10 kHz units.
std::string cpu_clock_line(uint32_t clock);
// The text of the counts: "Physical cores: ..." completing "CPU Number of    ",
// then continuation lines; empty when every count is at most 1.
std::vector<std::string> cpu_count_lines(uint32_t physical_cores, uint32_t logical_threads,
                                         uint32_t logical_processors);

struct cpu_info_t {
  std::string vendor;  // vendor_id
  std::string name;    // model name (or the name of a non-x86 processor)
  int family = -1, model = -1, stepping = -1;
  uint32_t logical_threads = 0;  // processor entries
  uint32_t physical_cores = 0;   // distinct (physical id, core id) pairs, else processors
  uint32_t mhz_times_100 = 0;    // cpu MHz of the first processor, in 10 kHz units
  std::vector<std::string> flags;
};
cpu_info_t parse_cpuinfo(std::string_view text);
// The CPUID words that the flags of /proc/cpuinfo stand for (when CPUID itself
// cannot be read).
void features_from_flags(const std::vector<std::string>& flags, SystemInformation* info);

// "PRETTY_NAME (machine) release", or "NAME VERSION ..." when there is no
// pretty name, or "Linux (machine) release" without an os-release file.
std::string os_text(std::string_view os_release, std::string_view machine, std::string_view release);
// "ja-JP" from "ja_JP.UTF-8"; "C" for an empty locale.
std::string language_name(std::string_view locale);

// A mount's drive type; DRIVE_UNKNOWN for the file systems that are no drives.
int32_t drive_type_of(std::string_view fs_type, std::string_view mount_point);
struct mount_t {
  std::string device, mount_point, fs_type;
};
std::vector<mount_t> parse_mounts(std::string_view text);
// The file names of the active swap files of /proc/swaps.
std::vector<std::string> parse_swap_files(std::string_view text);
// One line of the drive list.
std::string drive_line(const std::string& prefix, char letter, int32_t type, uint64_t total,
                       uint64_t total_free, const std::string& attributes);

}  // namespace system_report
