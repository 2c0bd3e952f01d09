/*
 * Checks a clock that counts seconds from its construction and holds its last value when its
 * source steps back, together with helpers that describe the running program. The clock is driven
 * by a scripted source for exact values and by two threads for the process-wide one. The helpers
 * turn byte counts into short texts, fold version records into single numbers, and derive a name
 * and path from the executable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/clock.h"
#include "plib/module_info.h"

namespace clock_test {

// A source that replays a script of raw readings.
double g_script[8];
// The clock takes a plain function pointer, so the script and its position are globals. Set both
// before building a clock, because the constructor already uses up one reading.
int g_next = 0;
double scripted() { return g_script[g_next++]; }

TEST(MonotonicClockTest, CountsFromSetUpAndNeverRunsBackwards) {
  double script[] = {100.0, 100.5, 101.25, 100.75, 101.0, 102.0};
  std::copy(std::begin(script), std::end(script), g_script);
  g_next = 0;
  monotonic_clock_t clock(&scripted);  // reads 100.0 as its start
  EXPECT_DOUBLE_EQ(clock.read(), 0.5);
  EXPECT_DOUBLE_EQ(clock.read(), 1.25);
  EXPECT_DOUBLE_EQ(clock.read(), 1.25);  // the source stepped back to 0.75
  EXPECT_DOUBLE_EQ(clock.read(), 1.25);  // and is still behind
  EXPECT_DOUBLE_EQ(clock.read(), 2.0);
}

TEST(MonotonicClockTest, ProcessClockNeverDecreasesAcrossThreads) {
  // Each thread compares only its own successive readings, not those of the other thread. A failed
  // ASSERT leaves just this lambda, so both threads can still be joined.
  auto reader = [] {
    double last = GetMonotonicTime();
    for (int i = 0; i < 20000; ++i) {
      double now = GetMonotonicTime();
      ASSERT_GE(now, last);
      last = now;
    }
  };
  std::thread a(reader), b(reader);
  a.join();
  b.join();
  EXPECT_GE(GetMonotonicTime(), 0.0);
}

// Amounts are cut off, not rounded: 1536 bytes is 1.5 KB but prints as 1KB, and one byte under 16
// GB prints as 15.99GB. INT64_MIN has no positive counterpart in 64 bits, yet it must print as the
// negative of INT64_MAX's text.
TEST(ModuleInfoTest, ByteSizeTexts) {
  struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0byte"},           {1023, "1023byte"},    {1024, "1KB"},
      {1536, "1KB"},          {1572864, "1.50MB"},   {16LL * 1024 * 1024 * 1024 - 1, "15.99GB"},
      {-1536, "-1KB"},        {-1572864, "-1.50MB"}, {INT64_MAX, "7.99EB"},
      {INT64_MIN, "-7.99EB"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(ModuleInfoTest, ByteSizeTextIsPerThread) {
  const char* mine = FormatByteSize(1024);
  std::thread([] { FormatByteSize(1572864); }).join();
  // The text behind the returned pointer belongs to the calling thread, so the other thread's call
  // must leave it unchanged.
  EXPECT_STREQ(mine, "1KB");
}

VS_FIXEDFILEINFO version_of(uint16_t major, uint16_t minor, uint16_t third) {
  VS_FIXEDFILEINFO v{};
  v.dwProductVersionMS = (uint32_t{major} << 16) | minor;
  v.dwProductVersionLS = uint32_t{third} << 16;
  return v;
}

// The version word keeps the major number in its high byte and minor * 10 + third in its low byte:
// 1.2.3 gives 2 * 10 + 3 = 0x17. Each byte stops at 0xFF, as 1.30.0 (300) and major 300 show. The
// packed form uses 8, 8 and 16 bits instead. Without a record the word is 256, the same as 1.00,
// but the packed version is 0.
TEST(ModuleInfoTest, VersionWordAndPackedVersion) {
  VS_FIXEDFILEINFO v123 = version_of(1, 2, 3);
  EXPECT_EQ(VersionWordOf(&v123), 0x0117);
  EXPECT_EQ(PackedVersionOf(&v123), 0x01020003u);
  VS_FIXEDFILEINFO v130 = version_of(1, 30, 0);
  EXPECT_EQ(VersionWordOf(&v130), 0x01FF);
  VS_FIXEDFILEINFO big = version_of(300, 1, 0);
  EXPECT_EQ(VersionWordOf(&big), 0xFF0A);
  EXPECT_EQ(VersionWordOf(nullptr), 256);
  EXPECT_EQ(PackedVersionOf(nullptr), 0u);
  // The program's own version is 1.00.
  EXPECT_EQ(GetProductVersionNumber(), 0x0100);
  EXPECT_EQ(GetPackedVersion(), 0x01000000u);
  ASSERT_NE(GetExecutableVersion(), nullptr);
  EXPECT_EQ(GetExecutableVersion()->dwSignature, 0xFEEF04BDu);
}

// Both separators end a folder, and only the last extension goes, so game.tar.gz becomes game.tar.
// The dot in the folder a.b must not be mistaken for the start of an extension.
TEST(ModuleInfoTest, DescriptionWithoutAVersionRecordIsTheFileName) {
  EXPECT_EQ(DescriptionFromModulePath("\\opt\\game\\ostrawen_9.exe"), "ostrawen_9");
  EXPECT_EQ(DescriptionFromModulePath("/opt/game/ostrawen_9"), "ostrawen_9");
  EXPECT_EQ(DescriptionFromModulePath("a.b\\game.tar.gz"), "game.tar");
  EXPECT_STRNE(GetProductDescription(), "");
  EXPECT_EQ(ReadVersionStrings().major, 1);
  EXPECT_EQ(ReadVersionStrings().minor, 0);
  EXPECT_FALSE(ReadVersionStrings().description.empty());
}

TEST(ModuleInfoTest, ModulePathIsTheRunningExecutableInGameForm) {
  std::string path = GetModulePath().to_std_string();
  EXPECT_EQ(path, platform::wide_to_cp932(platform::game_path_from_os(platform::executable_path())));
  EXPECT_EQ(path.find('/'), std::string::npos);
  EXPECT_EQ(path.substr(path.rfind('\\') + 1), "plib_tests");
}

TEST(ModuleInfoTest, PhysicalMemoryIsKnown) {
  // Every machine this runs on has more than 16 MiB.
  EXPECT_GT(GetPhysicalMemorySize(), 16u * 1024 * 1024);
}

}  // namespace
