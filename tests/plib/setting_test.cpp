#include "plib/setting.h"

#include <gtest/gtest.h>

#include "platform/base/registry.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace setting_test {

class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::registry_reset(); }
  void TearDown() override { platform::registry_reset(); }

  scoped_home_t home_;
  int32_t variable_ = 7;
  const setting_t setting_{"TextSpeed", &variable_, 8, 0, 12};
};

TEST_F(SettingTest, StoredValueRoundTripUnderTheKeepDefaultRule) {
  // Nothing stored: reading keeps the variable, the stored form is the default.
  ReadSetting(setting_);
  EXPECT_EQ(variable_, 7);
  EXPECT_EQ(StoredSetting(setting_), 8);

  // The default is not written while nothing is stored; another value is.
  variable_ = 8;
  SaveSetting(setting_);
  EXPECT_EQ(RegistryValueExists("main", "TextSpeed"), 0);
  variable_ = 3;
  SaveSetting(setting_);
  EXPECT_EQ(ReadMainSetting("TextSpeed", 99), 3u);

  ResetSetting(setting_);
  EXPECT_EQ(variable_, 8);
  ReadSetting(setting_);
  EXPECT_EQ(variable_, 3);
  EXPECT_EQ(StoredSetting(setting_), 3);

  // A caller's own fallback decides instead of the default.
  variable_ = 5;
  ForgetSetting(setting_);
  SaveSetting(setting_, 5);
  EXPECT_EQ(RegistryValueExists("main", "TextSpeed"), 0);
  EXPECT_EQ(StoredSetting(setting_), 8);
}

TEST_F(SettingTest, ValueLongerThanFourBytesIsIgnored) {
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "TextSpeed", REG_BINARY, eight, sizeof eight);
  ReadSetting(setting_);
  EXPECT_EQ(variable_, 7);
  EXPECT_EQ(StoredSetting(setting_), 8);
}

}  // namespace
