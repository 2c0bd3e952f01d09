/*
 * Exercises the settings layer: values stored under the product key or a shared key, the fallbacks
 * used when a value is absent or has the wrong size, and the cache kept for the key configuration.
 * Raw bytes are planted with one fixture helper and read back with another, so a test can create
 * sizes the typed functions would not write and can compare the exact stored form. The settings,
 * the cache and the window colour are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/base/debug_output.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace registry_test {

class RegistryTest : public ::testing::Test {
 protected:
  // The reset also makes the next access load settings afresh, which tests that place or reload a
  // settings file depend on.
  void SetUp() override {
    platform::registry_reset();
    ResetKeyCustomCache();
    WndColorHSV = kDefaultWndColorHSV;
  }
  void TearDown() override {
    platform::registry_reset();
    ResetKeyCustomCache();
    WndColorHSV = kDefaultWndColorHSV;
  }
  // Stores raw bytes as the settings dialog or an older version might have.
  void store(HKEY root, const char* subkey, const char* name, DWORD type, const std::string& bytes) {
    // The size is passed as it is, and 0 would make the writer work it out from the type, so bytes
    // must not be empty. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(WriteRegistryValue(root, subkey, name, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              1);
  }
  // The bytes stored, or "(absent)".
  std::string stored(HKEY root, const char* subkey, const char* name) {
    // A value of more than 256 bytes also comes back as "(absent)", because a read that exceeds
    // the capacity fails.
    char buffer[256];
    DWORD size = 0;
    if (!ReadRegistryValue(root, subkey, name, buffer, sizeof buffer, &size)) return "(absent)";
    return std::string(buffer, size);
  }

  // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
  // this home is in place.
  scoped_home_t home_;
};

// Copies the number in the machine's own byte order: on a little-endian machine 8 becomes 08 00 00
// 00.
std::string dword_bytes(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST_F(RegistryTest, FreshAccountGivesEveryDefault) {
  EXPECT_EQ(ReadMainSetting("TextSpeed", 8), 8u);
  EXPECT_EQ(ReadMainSetting("MsgAutoInterval", 1000), 1000u);
  EXPECT_EQ(ReadRegistryDword("main", "SafetyQuit"), 0u);
  EXPECT_EQ(RegistryValueExists("main", "SafetyQuit"), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ReadKeyCustom(i), 0) << i;
  EXPECT_FLOAT_EQ(ReadSharedFontValue("Candara", true), 0.07f);
  // Starts at a value other than 0 so that the check below proves the failed read cleared it.
  DWORD size = 123;
  DWORD value = 0;
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", &value, 16, &size), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(RegistryTest, KeyPathsOfTheProductAndTheSharedKey) {
  char path[kRegistryPathSize];
  HKEY root = HKEY_CURRENT_USER;
  EXPECT_STREQ(MakeRegistryKeyPath(&root, path, sizeof path, "main"),
               "Software\\KestimarWorks\\ostrawen_9_trial\\main");
  EXPECT_STREQ(MakeRegistryKeyPath(&root, path, sizeof path, ""),
               "Software\\KestimarWorks\\ostrawen_9_trial");
  EXPECT_STREQ(MakeRegistryKeyPath(&root, path, sizeof path, nullptr),
               "Software\\KestimarWorks\\ostrawen_9_trial");
  EXPECT_EQ(root, HKEY_CURRENT_USER);
  // The root is passed by address because the call may change it: the shared root selects the
  // Common folder instead of the product's and is replaced by HKEY_CURRENT_USER.
  root = kSharedRegistryRoot;
  EXPECT_STREQ(MakeRegistryKeyPath(&root, path, sizeof path, "v1_font"),
               "Software\\KestimarWorks\\Common\\v1_font");
  EXPECT_EQ(root, HKEY_CURRENT_USER);
}

// The last argument is the default. The result is 1 when the value was written and -1 when it was
// left out because it equals the default and nothing is stored yet.
TEST_F(RegistryTest, KeepDefaultRule) {
  // A default is never written for the first time...
  EXPECT_EQ(SaveRegistryDword("main", "TextSpeed", 8, 8), -1);
  EXPECT_EQ(RegistryValueExists("main", "TextSpeed"), 0);
  // ...any other value is...
  EXPECT_EQ(SaveRegistryDword("main", "TextSpeed", 5, 8), 1);
  EXPECT_EQ(ReadMainSetting("TextSpeed", 8), 5u);
  // ...and once a value is stored, even the default overwrites it.
  EXPECT_EQ(SaveRegistryDword("main", "TextSpeed", 8, 8), 1);
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "main", "TextSpeed"), dword_bytes(8));
  // Other values of the key do not count.
  EXPECT_EQ(SaveRegistryDword("main", "MsgAutoUnit", 60, 60), -1);
}

TEST_F(RegistryTest, DwordsStoredWithOtherSizes) {
  // Eight bytes do not fit a DWORD: the setting reads as absent.
  store(HKEY_CURRENT_USER, "main", "ScreenWidth", REG_DWORD, std::string("\x00\x05\0\0\0\0\0\0", 8));
  EXPECT_EQ(ReadMainSetting("ScreenWidth", 1280), 1280u);
  // The first four stored bytes also read as 1280 (0x0500), the same as the fallback above, so
  // this read, whose fallback is 0, is what shows that the value was refused.
  EXPECT_EQ(ReadRegistryDword("main", "ScreenWidth"), 0u);
  EXPECT_EQ(RegistryValueExists("main", "ScreenWidth"), 1);
  // Two bytes fill the low half of the target, which held the default.
  store(HKEY_CURRENT_USER, "main", "Short", REG_DWORD, std::string("\x05\x00", 2));
  EXPECT_EQ(ReadMainSetting("Short", 0x00030000), 0x00030005u);
  EXPECT_EQ(ReadRegistryDword("main", "Short"), 5u);
  DWORD value = 0, size = 0;
  // A capacity of 0 is not treated as too small: the call succeeds and reports the stored size of
  // 2 bytes.
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "main", "Short", &value, 0, &size), 1);
  EXPECT_EQ(size, 2u);
}

TEST_F(RegistryTest, ReadsLimitedByCapacity) {
  store(HKEY_CURRENT_USER, "main", "WindowRect", REG_BINARY, std::string(20, 'r'));
  char buffer[32];
  DWORD size = 99;
  // Twenty bytes do not fit in 16, so the read fails as a whole and reports size 0 rather than a
  // shortened value.
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", buffer, 16, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", buffer, 32, &size), 1);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(std::string(buffer, 20), std::string(20, 'r'));
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", nullptr, 32, &size), 0);
}

TEST_F(RegistryTest, ValueSizesByType) {
  // The list ends at the first empty string: "ab" and its zero take 3 bytes, "c" and its zero 2,
  // the final zero 1, which makes 6. The text after that is not counted.
  const char multi[] = "ab\0c\0\0tail";
  uint64_t q = 1;
  DWORD d = 1;
  EXPECT_EQ(RegistryValueSize(REG_SZ, "MS Gothic"), 10u);
  EXPECT_EQ(RegistryValueSize(REG_DWORD, &d), 4u);
  EXPECT_EQ(RegistryValueSize(REG_MULTI_SZ, multi), 6u);
  EXPECT_EQ(RegistryValueSize(REG_QWORD, &q), 8u);
  // Binary data carries no length of its own, so its size cannot be derived and the caller has to
  // give it.
  EXPECT_EQ(RegistryValueSize(REG_BINARY, multi), 0u);
  // A size of 0 is computed from the type.
  EXPECT_EQ(WriteRegistryValue(HKEY_CURRENT_USER, "main", "Face", REG_SZ, "MS Gothic", 0), 1);
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "main", "Face"), std::string("MS Gothic", 10));
}

TEST_F(RegistryTest, DeletingAbsentValuesSucceeds) {
  EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, "main", "NeverWritten"), 1);  // no key either
  EXPECT_EQ(WriteRegistryDword(1, "main", "SafetyQuit"), 1);
  EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, "main", "NeverWritten"), 1);
  EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, "main", "SafetyQuit"), 1);
  EXPECT_EQ(RegistryValueExists("main", "SafetyQuit"), 0);
}

TEST_F(RegistryTest, WindowColourRecord) {
  // Follows the keep-default rule: the colour still equals its default and nothing is stored, so
  // nothing is written.
  EXPECT_EQ(SaveWndColorHSV(), -1);
  EXPECT_EQ(RegistryValueExists("main", "WndColorHSV"), 0);
  WndColorHSV = {200, 128, 64, 255};
  EXPECT_EQ(SaveWndColorHSV(), 1);
  // The record is four 32-bit numbers, low byte first: 200 is c8 00 00 00, 128 is 80 00 00 00, and
  // so on, 16 bytes in all.
  const char expected[] = {'\xc8', 0, 0, 0, '\x80', 0, 0, 0, '\x40', 0, 0, 0, '\xff', 0, 0, 0};
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "main", "WndColorHSV"), std::string(expected, 16));
  // Back to the default: written, since a value is stored.
  WndColorHSV = kDefaultWndColorHSV;
  EXPECT_EQ(SaveWndColorHSV(), 1);
  const char fallback[] = {0, 0, 0, 0, 0, 0, 0, 0, '\xff', 0, 0, 0, '\x99', 0, 0, 0};
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "main", "WndColorHSV"), std::string(fallback, 16));
}

TEST_F(RegistryTest, KeyConfigurationIsCachedOnceRead) {
  // Only 8 of the 48 bytes a full record of 12 entries takes; the entries that the record does not
  // reach read as 0.
  int32_t entries[2] = {0x1C, -5};
  store(HKEY_CURRENT_USER, "custom", "KeyCustom", REG_BINARY,
        std::string(reinterpret_cast<char*>(entries), 8));
  EXPECT_EQ(ReadKeyCustom(0), 0x1C);
  EXPECT_EQ(ReadKeyCustom(1), -5);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(ReadKeyCustom(i), 0);
  // Indexes outside 0 to 11 give 0 and do not touch the entries.
  EXPECT_EQ(ReadKeyCustom(12), 0);
  EXPECT_EQ(ReadKeyCustom(-1), 0);
  // Later changes are not seen by this process.
  store(HKEY_CURRENT_USER, "custom", "KeyCustom", REG_BINARY, std::string(48, '\x01'));
  EXPECT_EQ(ReadKeyCustom(0), 0x1C);
  ResetKeyCustomCache();
  EXPECT_EQ(ReadKeyCustom(11), 0x01010101);
}

TEST_F(RegistryTest, OverlongKeyConfigurationFallsBackEachTime) {
  // 52 bytes are 13 entries, one more than the 12 that fit, so the whole record is refused and
  // entry 3 reads 0, not 0x02020202.
  store(HKEY_CURRENT_USER, "custom", "KeyCustom", REG_BINARY, std::string(52, '\x02'));
  EXPECT_EQ(ReadKeyCustom(3), 0);
  // Not cached: a readable record is taken up at the next call.
  store(HKEY_CURRENT_USER, "custom", "KeyCustom", REG_BINARY, std::string(4, '\x03'));
  EXPECT_EQ(ReadKeyCustom(0), 0x03030303);
}

TEST_F(RegistryTest, SharedFontValues) {
  struct {
    const char* face;
    float value;
  } table[] = {
      {"Cambria Math", 2.48f},
      {"Gadugi", -0.07f},
      {"Microsoft YaHei UI", 0.21f},
      {"Sitka Small", 0.43f},
      {"\x8c\xb9\x83\x6d\x8a\x70\x83\x53\x83\x56\x83\x62\x83\x4e Heavy", 0.34f},
      {"candara", 0.0f},  // exact, case-sensitive match
      {"MS Gothic", 0.0f},
  };
  for (const auto& row : table) EXPECT_EQ(ReadSharedFontValue(row.face, true), row.value) << row.face;

  WriteSharedFontValue("Candara", 0.5f);
  EXPECT_EQ(ReadSharedFontValue("Candara", true), 0.5f);
  // The flag decides whether a stored value counts: true gave the stored 0.5, while false gives
  // the built-in 0.07.
  EXPECT_EQ(ReadSharedFontValue("Candara", false), 0.07f);
  // Stored under the shared key, not the product key.
  EXPECT_EQ(stored(HKEY_CURRENT_USER, "v1_font", "Candara"), "(absent)");
  EXPECT_EQ(stored(kSharedRegistryRoot, "v1_font", "Candara").size(), 4u);

  float nan = std::numeric_limits<float>::quiet_NaN();
  store(kSharedRegistryRoot, "v1_font", "Gabriola", REG_DWORD, std::string(reinterpret_cast<char*>(&nan), 4));
  // NaN is refused although its size is right, and the caller gets the fallback.
  EXPECT_EQ(ReadSharedFontValue("Gabriola", true), 0.5f);
  store(kSharedRegistryRoot, "v1_font", "Sitka Text", REG_DWORD, std::string("\0\0\x80", 3));
  // A short value is not merged into the default as the DWORD reads do it. Laid over the low bytes
  // of 0.38 (0x3EC28F5C), these three would give 0x3E800000, which is 0.25.
  EXPECT_EQ(ReadSharedFontValue("Sitka Text", true), 0.38f);
  EXPECT_EQ(DeleteRegistryValue(kSharedRegistryRoot, "v1_font", "Candara"), 1);
  EXPECT_EQ(ReadSharedFontValue("Candara", true), 0.07f);
}

TEST_F(RegistryTest, ValuesLastAcrossRuns) {
  EXPECT_EQ(WriteRegistryDword(1, "main", "SafetyQuit"), 1);
  EXPECT_EQ(WriteRegistryDword(0, "voice", "hero"), 1);
  platform::registry_reset();  // as a new process would
  EXPECT_EQ(ReadRegistryDword("main", "SafetyQuit"), 1u);
  // The stored number is 0, which a read of an absent value gives too, so only the existence check
  // can show that it survived.
  EXPECT_EQ(RegistryValueExists("voice", "hero"), 1);
}

TEST_F(RegistryTest, DamagedSettingsFileIsLogged) {
  std::string debug;
  platform::set_debug_output_hook([&](std::string_view text) { debug += text; });
  scoped_home_t::write_file(home_.path() / ".config" / "KestimarWorks" / "settings.reg",
                            "[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\main]\n"
                            "\"TextSpeed\"=dword:zz\n");
  // The hook has to be in place before this read, the first since the reset, because loading the
  // file is what reports the damage.
  EXPECT_EQ(ReadMainSetting("TextSpeed", 8), 8u);
  // The hook refers to the local string, so it must be removed before the test returns.
  platform::set_debug_output_hook(nullptr);
  EXPECT_NE(debug.find("is damaged"), std::string::npos) << debug;
  EXPECT_NE(debug.find("line 2: a dword value that is not 8 hex digits\r\n"), std::string::npos) << debug;
}

}  // namespace
