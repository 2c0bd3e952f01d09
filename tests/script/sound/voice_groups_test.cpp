// Voice groups: the volume a voice plays at under the group switches, the
// stored group values, whether a group's voice counts as heard, and the last
// voice of each group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "voice_fixture.h"

namespace voice_groups_test {

constexpr DWORD kSexOff = 2u << 16;
constexpr DWORD kGroupOff = 1u << 16;

struct volume_case_t {
  const char* what;
  int32_t voice_level;
  int male;           // -1: no stored switch
  int female;         // -1: no stored switch
  const char* group;  // a group value stored before, or null
  DWORD group_value;
  const char* name;
  int expected;
};

class VoiceGroupsTest : public VoiceFixture {};

TEST_F(VoiceGroupsTest, VolumeFollowsNamesSwitchesAndLevel) {
  const volume_case_t cases[] = {
      {"empty name", 10000, -1, -1, nullptr, 0, "", 0},
      {"underscore plays at full even muted", 0, 0, 0, nullptr, 0, "_x", 100},
      {"star is never played", 10000, -1, -1, nullptr, 0, "*SH_001", 0},
      {"codes match case-blind", 10000, -1, -1, nullptr, 0, "sh_001", 100},
      {"a name of no group plays", 10000, -1, -1, nullptr, 0, "QQ_1", 100},
      {"voice level 0 silences", 0, -1, -1, nullptr, 0, "SH_001", 0},
      {"female off silences SH", 10000, -1, 0, nullptr, 0, "SH_1", 0},
      {"female off silences HO", 10000, -1, 0, nullptr, 0, "HO_1", 0},
      {"female off silences ZF", 10000, -1, 0, nullptr, 0, "ZF_1", 0},
      {"female off leaves ZM", 10000, -1, 0, nullptr, 0, "ZM_1", 100},
      {"male off silences ZM", 10000, 0, -1, nullptr, 0, "ZM_1", 0},
      {"male off silences the end row", 10000, 0, -1, nullptr, 0, "QQ_1", 0},
      {"a stored volume", 10000, -1, -1, "SHIONE", 50, "SH_1", 50},
      {"a stored group switch off", 10000, -1, -1, "SHIONE", 80 | kGroupOff, "SH_1", 0},
      {"a stored sex switch off", 10000, -1, -1, "LADIES", 100 | kSexOff, "ZF_1", 0},
      {"a stored value wins over the switches", 10000, 0, 0, "MENS", 70, "ZM_1", 70},
  };
  for (const volume_case_t& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVoiceGroups();
    VoiceLevel = c.voice_level;
    if (c.male >= 0) WriteRegistryDword(static_cast<DWORD>(c.male), "voice", "male");
    if (c.female >= 0) WriteRegistryDword(static_cast<DWORD>(c.female), "voice", "female");
    if (c.group) WriteRegistryDword(c.group_value, "voice", c.group);
    LoadVoiceGroupSettings();
    EXPECT_EQ(GetVoiceVolume(c.name, false), c.expected);
    for (const char* key : {"male", "female", "MENS", "SHIONE", "HONORI", "LADIES"})
      DeleteRegistryValue(HKEY_CURRENT_USER, "voice", key);
  }
}

TEST_F(VoiceGroupsTest, FirstQueryOfAGroupStoresItsDefault) {
  WriteRegistryDword(0, "voice", "female");
  LoadVoiceGroupSettings();
  EXPECT_EQ(stored("SHIONE"), 0xDEADu);
  EXPECT_EQ(GetVoiceVolume("SH_1", false), 0);
  EXPECT_EQ(stored("SHIONE"), 100u | kSexOff);
  EXPECT_EQ(GetVoiceVolume("ZM_1", false), 100);
  EXPECT_EQ(stored("MENS"), 100u);
  // Once stored, a later change of the sex switch does not reach the group.
  WriteRegistryDword(1, "voice", "female");
  EXPECT_EQ(GetVoiceVolume("SH_2", false), 0);
  // The end row has no key: nothing is written for it.
  GetVoiceVolume("QQ_1", false);
  EXPECT_EQ(stored(""), 0xDEADu);
  // An underscore name asks nothing of the groups.
  GetVoiceVolume("_HO", false);
  EXPECT_EQ(stored("HONORI"), 0xDEADu);
}

TEST_F(VoiceGroupsTest, OncePlayVoiceBeforeAndAfterTheFirstVoice) {
  // HONORI is the group with the first-play check.
  EXPECT_FALSE(Script_is_onceplayvoice("HO_001"));
  EXPECT_TRUE(Script_is_onceplayvoice("SH_001"));
  EXPECT_TRUE(Script_is_onceplayvoice("QQ_001"));
  GetVoiceVolume("HO_001", false);
  EXPECT_TRUE(Script_is_onceplayvoice("HO_002"));
  // A value longer than a DWORD does not count as stored.
  platform::registry_reset();
  ResetVoiceGroups();
  const char text[] = "not a dword";
  WriteRegistryValue(HKEY_CURRENT_USER, "voice", "HONORI", REG_SZ, text, sizeof text);
  EXPECT_FALSE(Script_is_onceplayvoice("HO_001"));
}

TEST_F(VoiceGroupsTest, LastVoicesAreRememberedSavedAndLoaded) {
  char buffer[64];
  EXPECT_FALSE(GetLastVoice(1, buffer, sizeof buffer));
  GetVoiceVolume("SH_007", true);
  GetVoiceVolume("SH_008", false);  // not remembered
  GetVoiceVolume("ZF_003", true);
  GetVoiceVolume("QQ_001", true);  // the end row: remembered, never saved
  ASSERT_TRUE(GetLastVoice(1, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "SH_007");
  ASSERT_TRUE(GetLastVoice(kVoiceEndRow, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "QQ_001");
  char small[4];
  ASSERT_TRUE(GetLastVoice(1, small, sizeof small));
  EXPECT_STREQ(small, "SH_");

  SaveLastVoices();
  char text[32] = {};
  DWORD size = 0;
  ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, "voice", "S_SHIONE", text, sizeof text, &size));
  EXPECT_EQ(size, 7u);  // with its zero
  EXPECT_STREQ(text, "SH_007");

  ResetVoiceGroups();
  ASSERT_TRUE(GetLastVoice(3, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "ZF_003");
  EXPECT_FALSE(GetLastVoice(kVoiceEndRow, buffer, sizeof buffer));
  EXPECT_FALSE(GetLastVoice(0, buffer, sizeof buffer));
}

TEST_F(VoiceGroupsTest, AnOverlongLastVoiceIsNotRead) {
  const std::string longer(kLastVoiceMax + 1, 'S');
  WriteRegistryValue(HKEY_CURRENT_USER, "voice", "S_MENS", REG_SZ, longer.c_str(),
                     static_cast<DWORD>(longer.size() + 1));
  const std::string fits(kLastVoiceMax - 1, 'H');
  WriteRegistryValue(HKEY_CURRENT_USER, "voice", "S_HONORI", REG_SZ, fits.c_str(),
                     static_cast<DWORD>(fits.size() + 1));
  std::string buffer(2048, '\0');
  EXPECT_FALSE(GetLastVoice(0, buffer.data(), buffer.size()));
  ASSERT_TRUE(GetLastVoice(2, buffer.data(), buffer.size()));
  EXPECT_EQ(std::strlen(buffer.c_str()), fits.size());
}

}  // namespace
