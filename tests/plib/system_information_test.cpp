/*
 * Checks the system report, from the parsers of processor, mount, swap and release texts to the
 * finished lines. Most tests feed fixed text or made-up register bits to one function, so they do
 * not depend on the machine they run on. The last one examines the real machine, so it checks
 * ranges, relations between fields and the order of the printed lines rather than exact values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "plib/log.h"
#include "plib/system_information.h"

namespace system_information_test {

using namespace system_report;

TEST(SystemReportTest, BrandTextIsTrimmedAndRunsShrunk) {
  EXPECT_EQ(clean_brand_text("   Intel(R) Core(TM) i7-4770 CPU  @   3.40GHz   "),
            "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
  // Three blanks in a row, tab, space, tab, shrink to the final tab; a run that ended in a space
  // would leave a space.
  EXPECT_EQ(clean_brand_text("AMD\t \tEPYC"), "AMD\tEPYC");  // a run keeps its last character
  EXPECT_EQ(clean_brand_text(" \t "), "");
  EXPECT_EQ(clean_brand_text(""), "");
}

TEST(SystemReportTest, ProcessorNamesFromTheTables) {
  EXPECT_EQ(vendor_index("GenuineIntel"), 0);
  EXPECT_EQ(vendor_index("AuthenticAMD"), 1);
  EXPECT_EQ(vendor_index("VIA VIA VIA "), 10);
  EXPECT_EQ(vendor_index("HygonGenuine"), 11);
  // The arguments are the vendor index, then type, family, model and brand index. A brand index of
  // 0 leaves the choice to type, family and model.
  EXPECT_EQ(processor_name_from_signature(0, 0, 6, 2, 0), "Intel PentiumII Processor");
  EXPECT_EQ(processor_name_from_signature(0, 1, 5, 4, 0),
            "Intel Pentium with MMX technology OverDrive Processor");
  // A brand index replaces the model name, even with none.
  EXPECT_EQ(processor_name_from_signature(0, 0, 15, 2, 9), "Intel Pentium4 Processor");
  // Brand index 5 has no name, so nothing stands between the two spaces and the numbers follow for
  // identification, although family 6 and model 8 were given.
  EXPECT_EQ(processor_name_from_signature(0, 0, 6, 8, 5),
            "Intel  Unknown Processor (Type:00 Family:6, Model:8)");
  EXPECT_EQ(processor_name_from_signature(1, 0, 15, 1, 0),
            "AMD  Unknown Processor (Type:00 Family:15, Model:1)");
  // Index 11, which HygonGenuine gives above, gets neither a maker's name nor the bracketed
  // numbers.
  EXPECT_EQ(processor_name_from_signature(11, 0, 0, 0, 0), "Unknown Unknown Processor");
}

TEST(SystemReportTest, FeatureLine) {
  SystemInformation info{};
  // The bits follow the CPUID layout. SSE up to SSE4.2, AVX with AVX2 and BMI1 with BMI2 are all
  // set, yet the line names only the highest of each group; FMA stands on its own.
  info.features_edx = (1u << 0) | (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26);
  info.features_ecx = (1u << 0) | (1u << 9) | (1u << 12) | (1u << 19) | (1u << 20) | (1u << 28);
  info.structured_features_ebx = (1u << 3) | (1u << 5) | (1u << 8);
  info.extended_features_edx = (1u << 22) | (1u << 29) | (1u << 31);
  info.extended_features_ecx = (1u << 6) | (1u << 8) | (1u << 16);
  EXPECT_EQ(cpu_feature_line(info, 0), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI2 FMA Intel64 ");
  // The same bits under vendor index 1 bring out the names kept for AMD: MMX(AMD), FMA4, 3DNow!
  // and 3DNowPrefetch. The word for 64-bit mode also depends on the vendor.
  EXPECT_EQ(cpu_feature_line(info, 1),
            "CPU Feature:     FPU TimeStamp MMX(AMD) SSE4.2 AVX2 BMI2 FMA FMA4 3DNow! 3DNowPrefetch AMD64 ");
  EXPECT_EQ(cpu_feature_line(info, 11), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI2 FMA x86-64 ");
  // With the SSE4.1 and SSE4.2 bits gone, SSE4A becomes the highest SSE name. AVX-512 is likewise
  // taken from its own bit, even with the AVX and AVX2 bits clear.
  info.features_ecx = 1u << 9;
  info.structured_features_ebx = 1u << 16;
  EXPECT_EQ(cpu_feature_line(info, 1),
            "CPU Feature:     FPU TimeStamp MMX(AMD) SSE4A AVX-512 FMA4 3DNow! 3DNowPrefetch AMD64 ");
  EXPECT_EQ(cpu_feature_line(SystemInformation{}, 0), "CPU Feature:     ");
}

TEST(SystemReportTest, FlagsOfProcCpuinfoStandForTheCpuidBits) {
  SystemInformation info{};
  // The kernel's flag names differ in places from the usual ones: pni stands for SSE3 and lm for
  // 64-bit mode. The result goes through the same line builder as real register bits.
  features_from_flags({"fpu", "tsc", "mmx", "sse", "sse2", "pni", "ssse3", "sse4_1", "avx", "bmi1", "lm"},
                      &info);
  EXPECT_EQ(cpu_feature_line(info, 0), "CPU Feature:     FPU TimeStamp MMX SSE4.1 AVX BMI1 Intel64 ");
}

TEST(SystemReportTest, ClockLines) {
  // The input is in hundredths of a MHz: 360000 is 3600.00 MHz. From 100000, that is 1000 MHz, the
  // line changes to GHz.
  EXPECT_EQ(cpu_clock_line(360000), "CPU Frequency:   3.60GHz");
  EXPECT_EQ(cpu_clock_line(99999), "CPU Frequency:   999.99MHz");
  EXPECT_EQ(cpu_clock_line(100000), "CPU Frequency:   1.00GHz");
  // 2096 MHz is 2.096 GHz; the digits are cut, not rounded, or this would read 2.10.
  EXPECT_EQ(cpu_clock_line(209600), "CPU Frequency:   2.09GHz");
}

TEST(SystemReportTest, CountLines) {
  // The arguments are physical cores, logical threads and logical processors, and a count gets a
  // line only when it is above 1. The first line made has no indent, because it follows the
  // 17-character label; the others are indented by that width.
  std::vector<std::string> lines = cpu_count_lines(4, 8, 8);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ("CPU Number of    " + lines[0], "CPU Number of    Physical cores:     4");
  EXPECT_EQ(lines[1], std::string(17, ' ') + "Logical threads:    8");
  EXPECT_EQ(lines[2], std::string(17, ' ') + "Logical processors: 8");
  lines = cpu_count_lines(1, 2, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Logical threads:    2");
  EXPECT_TRUE(cpu_count_lines(1, 1, 1).empty());
  EXPECT_TRUE(cpu_count_lines(0, 0, 1).empty());
}

TEST(SystemReportTest, ProcCpuinfo) {
  const char* text =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
      "model name\t: Intel(R) Core(TM)  i5-9600K CPU @ 3.70GHz\nstepping\t: 13\ncpu MHz\t\t: 3700.123\n"
      "physical id\t: 0\ncore id\t\t: 0\nflags\t\t: fpu tsc sse2 lm\n\n"
      "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: other\nphysical id\t: 0\ncore id\t\t: 0\n\n"
      "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\n"
      "processor\t: 3\nphysical id\t: 1\ncore id\t\t: 0\n";
  // Four processor blocks with three different pairs of physical id and core id: (0,0) occurs
  // twice, (0,1) and (1,0) once each. That gives 4 threads on 3 cores.
  cpu_info_t cpu = parse_cpuinfo(text);
  EXPECT_EQ(cpu.vendor, "GenuineIntel");
  // Taken from the first block; the name "other" in the second does not replace it. The double
  // space is shrunk as in the brand text.
  EXPECT_EQ(cpu.name, "Intel(R) Core(TM) i5-9600K CPU @ 3.70GHz");
  EXPECT_EQ(cpu.family, 6);
  EXPECT_EQ(cpu.model, 158);
  EXPECT_EQ(cpu.stepping, 13);
  // 3700.123 MHz times 100 is 370012.3, and the fraction is dropped.
  EXPECT_EQ(cpu.mhz_times_100, 370012u);
  EXPECT_EQ(cpu.logical_threads, 4u);
  EXPECT_EQ(cpu.physical_cores, 3u);
  EXPECT_EQ(cpu.flags, (std::vector<std::string>{"fpu", "tsc", "sse2", "lm"}));
  // Without core ids (many ARM systems) every processor counts as a core.
  cpu = parse_cpuinfo("processor : 0\nProcessor : ARMv7 rev 4 (v7l)\nprocessor : 1\n");
  EXPECT_EQ(cpu.name, "ARMv7 rev 4 (v7l)");
  EXPECT_EQ(cpu.physical_cores, 2u);
  EXPECT_EQ(parse_cpuinfo("").logical_threads, 0u);
}

TEST(SystemReportTest, OperatingSystemText) {
  // PRETTY_NAME wins over NAME; without it NAME and VERSION are joined, and with neither the text
  // is "Linux". The machine goes in brackets, and an empty machine or kernel text leaves no
  // brackets or spaces behind.
  EXPECT_EQ(os_text("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "x86_64",
                    "6.1.0-18-amd64"),
            "Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0-18-amd64");
  EXPECT_EQ(os_text("NAME=Fedora\nVERSION='39 (Workstation)'\n", "aarch64", "6.5"),
            "Fedora 39 (Workstation) (aarch64) 6.5");
  EXPECT_EQ(os_text("PRETTY_NAME=\"say \\\"hi\\\"\"", "", ""), "say \"hi\"");
  EXPECT_EQ(os_text("", "x86_64", "6.1"), "Linux (x86_64) 6.1");
  EXPECT_EQ(os_text("garbage\n=\n\"", "", ""), "Linux");
}

TEST(SystemReportTest, LanguageNames) {
  // The encoding after the dot and the modifier after the @ are cut off, and the underscore
  // becomes a hyphen.
  EXPECT_EQ(language_name("ja_JP.UTF-8"), "ja-JP");
  EXPECT_EQ(language_name("de_DE@euro"), "de-DE");
  EXPECT_EQ(language_name("C.UTF-8"), "C");
  EXPECT_EQ(language_name(""), "C");
  // Long names are cut to 31 characters.
  EXPECT_EQ(language_name(std::string(100, 'x')).size(), 31u);
}

TEST(SystemReportTest, MountsAndDriveKinds) {
  std::vector<mount_t> mounts = parse_mounts(
      "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 /media/u/My\\040Stick vfat rw 0 0\n"
      "server:/x /net nfs4 rw 0 0\nshort line\n");
  // The line with too few fields is dropped, but proc is kept: the parser does not judge file
  // systems, and drive_type_of marks it as unknown later.
  ASSERT_EQ(mounts.size(), 4u);
  // The mount table writes a space inside a path as the octal escape \040, which has to be turned
  // back into a space.
  EXPECT_EQ(mounts[2].mount_point, "/media/u/My Stick");
  EXPECT_EQ(drive_type_of("ext4", "/"), DRIVE_FIXED);
  EXPECT_EQ(drive_type_of("proc", "/proc"), DRIVE_UNKNOWN);
  EXPECT_EQ(drive_type_of("squashfs", "/snap/core/1"), DRIVE_UNKNOWN);
  EXPECT_EQ(drive_type_of("vfat", "/media/u/My Stick"), DRIVE_REMOVABLE);
  EXPECT_EQ(drive_type_of("nfs4", "/net"), DRIVE_REMOTE);
  EXPECT_EQ(drive_type_of("iso9660", "/mnt/cd"), DRIVE_CDROM);
  EXPECT_EQ(drive_type_of("tmpfs", "/tmp"), DRIVE_RAMDISK);
  // The heading is skipped and only entries of type "file" are returned, so the swap partition
  // does not appear.
  EXPECT_EQ(parse_swap_files(
                "Filename Type Size Used Priority\n/swapfile file 1024 0 -2\n/dev/sda2 partition 9 0 -3\n"),
            std::vector<std::string>{"/swapfile"});
  EXPECT_TRUE(parse_swap_files("Filename Type Size Used Priority\n").empty());
}

TEST(SystemReportTest, DriveLines) {
  const uint64_t gib = 1ull << 30;
  EXPECT_EQ(drive_line("", 'C', DRIVE_FIXED, 100 * gib, 50 * gib + gib / 2, ", system, temporary"),
            " C: HDD 100.00GB(free: 50.50GB), system, temporary");
  // With a total size of 0 the line carries no sizes at all. The first argument is put in front
  // unchanged and serves as the indent of the later lines.
  EXPECT_EQ(drive_line(std::string(16, ' '), 'D', DRIVE_REMOVABLE, 0, 0, ""),
            std::string(16, ' ') + " D: Removable");
  EXPECT_EQ(drive_line("", 'C', DRIVE_REMOVABLE, 0, 0, ""), " C: FDD");
  EXPECT_EQ(drive_line("", 'E', DRIVE_REMOTE, 0, 0, ""), " E: Remote Drive");
  EXPECT_EQ(drive_line("", 'F', DRIVE_CDROM, 0, 0, ""), " F: ODD");
  EXPECT_EQ(drive_line("", 'G', DRIVE_RAMDISK, 0, 0, ", temporary"), " G: RAM Drive, temporary");
  EXPECT_EQ(drive_line("", 'H', DRIVE_UNKNOWN, 0, 0, ""), " H: Unknown Drive");
}

TEST(SystemReportTest, ThisMachine) {
  std::string log;
  platform::set_debug_output_hook([&](std::string_view text) { log += text; });
  SystemInformation info = ExamineSystem(true);
  // The hook refers to the local string, so it is taken off as soon as the report has been
  // written.
  platform::set_debug_output_hook(nullptr);

  EXPECT_EQ(info.size, sizeof(SystemInformation));
  EXPECT_GE(info.logical_processors, 1u);
  EXPECT_LE(info.logical_processors, 32u);
  EXPECT_GE(info.physical_cores, 1u);
  EXPECT_GE(info.logical_threads, info.physical_cores);
  EXPECT_GT(info.memory.ullTotalPhys, 0u);
  EXPECT_LE(info.memory.ullAvailPhys, info.memory.ullTotalPhys);
  EXPECT_LE(info.memory.dwMemoryLoad, 100u);
  EXPECT_NE(info.os[0], 0);
  EXPECT_NE(info.language[0], 0);
  EXPECT_EQ(info.os_flags & OS_10_OR_LATER, OS_10_OR_LATER);
  int drives = 0;
  // present is added up as a number, so the sum is the count of drives listed.
  for (const system_drive_t& d : info.drives) drives += d.present;
  EXPECT_GE(drives, 1);
  EXPECT_EQ(info.drives[0].present, 0);  // A and B stay free
  EXPECT_EQ(info.drives[1].present, 0);

  // The block: its heading, then the lines in the order of the report.
  ASSERT_EQ(log.rfind("\r\n[Information]\r\n", 0), 0u) << log;
  size_t at = 0;
  for (const char* label :
       {"CPU Vendor:      ", "CPU Feature:     ", "CPU Detected:    ", "OS:              ",
        "Language:        ", "Memory:          ", "Drive List:      C: "}) {
    // Each search starts where the previous label was found, so a label that is printed too early
    // counts as missing and the order is checked as well.
    size_t next = log.find(label, at);
    ASSERT_NE(next, std::string::npos) << label << "\n" << log;
    at = next;
  }
  EXPECT_NE(log.find(std::string("CPU Detected:    ") + info.name + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(std::string("OS:              ") + info.os + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(", system"), std::string::npos);

  // The process-wide record is examined once and kept.
  const SystemInformation& first = CollectSystemInformation();
  // Comparing addresses shows that both calls return the same record, not two equal ones.
  EXPECT_EQ(&first, &CollectSystemInformation());
  EXPECT_EQ(first.physical_cores, info.physical_cores);
}

}  // namespace
