/*
 * Checks how a numeric filter setting becomes Direct3D sampler states. The mapping is tested first
 * without a device, then SetTextureFilters is run on a device and the states are read back for
 * each stage. The last test follows the whole path: registry to globals, then globals to stage 0.
 */
#include "app/device/texture_filters.h"

#include <gtest/gtest.h>

#include "../../framework/graphics/graphics_fixture.h"
#include "platform/base/registry.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace texture_filters_test {

// From 2 upwards the anisotropy is 2 to the power of setting - 1, so 5 gives 16. It stops at 1u <<
// 31, the highest bit of a DWORD, which setting 32 just reaches.
TEST(TextureFilters, EachSettingGivesAFilterAndAnAnisotropy) {
  struct case_t {
    DWORD setting;
    D3DTEXTUREFILTERTYPE filter;
    DWORD anisotropy;
  };
  const case_t cases[] = {
      {0, D3DTEXF_POINT, 1},
      {1, D3DTEXF_LINEAR, 1},
      {2, D3DTEXF_ANISOTROPIC, 2},
      {3, D3DTEXF_ANISOTROPIC, 4},
      {5, D3DTEXF_ANISOTROPIC, 16},
      {32, D3DTEXF_ANISOTROPIC, 1u << 31},
      {0xFFFFFFFFu, D3DTEXF_ANISOTROPIC, 1u << 31},  // a damaged value does not overflow
  };
  for (const case_t& c : cases) {
    const texture_filter_mode_t mode = FilterModeFor(c.setting);
    EXPECT_EQ(mode.filter, c.filter) << c.setting;
    EXPECT_EQ(mode.max_anisotropy, c.anisotropy) << c.setting;
  }
}

class TextureFiltersDeviceTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
  // Reads the state back from the device, so a test sees what was really set and not what was
  // asked for.
  DWORD sampler(DWORD stage, D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    device_->GetSamplerState(stage, type, &value);
    return value;
  }
};

// Each stage has a single anisotropy value for both filters, so the larger one is used: settings 3
// and 1 ask for 4 and 1 and give 4.
TEST_F(TextureFiltersDeviceTest, EveryStageUpToTheLastGetsBothFiltersAndTheLargerAnisotropy) {
  struct case_t {
    DWORD min_setting, mag_setting;
    DWORD min_filter, mag_filter, anisotropy;
  };
  const case_t cases[] = {
      {3, 1, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 4},
      {0, 2, D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, 2},
      {1, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1},
  };
  for (const case_t& c : cases) {
    // Stage 3 gets a value that no row uses, so a loop running one stage too far would show. The
    // first argument of SetTextureFilters is the last stage itself, not a count.
    device_->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_NONE);
    SetTextureFilters(2, c.min_setting, c.mag_setting);
    for (DWORD stage = 0; stage <= 2; ++stage) {
      EXPECT_EQ(sampler(stage, D3DSAMP_MINFILTER), c.min_filter) << c.min_setting << " stage " << stage;
      EXPECT_EQ(sampler(stage, D3DSAMP_MAGFILTER), c.mag_filter) << c.mag_setting << " stage " << stage;
      EXPECT_EQ(sampler(stage, D3DSAMP_MAXANISOTROPY), c.anisotropy) << " stage " << stage;
    }
    EXPECT_EQ(sampler(3, D3DSAMP_MINFILTER), DWORD{D3DTEXF_NONE}) << "a stage past the last is left alone";
  }
}

TEST_F(TextureFiltersDeviceTest, TheUserFiltersAreTheStoredSettingsOnStageZero) {
  scoped_home_t home;
  platform::registry_reset();
  TextureFilterMin = 1;
  TextureFilterMag = 1;
  // Just the minification setting is stored, so one read covers both a present and a missing
  // value.
  ASSERT_EQ(WriteRegistryDword(3, "main", "TextureFilterMin"), 1);
  ReadTextureFilterSettings();
  EXPECT_EQ(TextureFilterMin, 3);
  EXPECT_EQ(TextureFilterMag, 1);  // not stored: keeps its value

  ApplyUserTextureFilterSettings();
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD{D3DTEXF_ANISOTROPIC});
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(sampler(0, D3DSAMP_MAXANISOTROPY), 4u);
  // The globals outlive the test, so the 3 read from the registry is taken out again.
  TextureFilterMin = TextureFilterMag = 1;
  platform::registry_reset();
}

}  // namespace
