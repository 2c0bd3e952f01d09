// The catalogue fixture with the knife hits' pictures mounted and delayed
// sounds waiting in the effect table, and lookups of the flash lines and of
// the traced items of one picture.
#pragma once

#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/catalogue/knife_hits/knife_hits.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"
#include "support/effect_pictures.h"

namespace knife_test {

class knife_fixture_t : public storm_test::storm_fixture_t {
 protected:
  void SetUp() override {
    storm_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "knife.pak",
                                                    {"ball_03", "hit1", "hit2", "circle_02", "circle_30"}));
    InstallDelayedSounds();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    storm_fixture_t::TearDown();
  }

  // The traced items showing `name`, in order.
  std::vector<test_support::traced_item_t> items_of(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  static std::vector<efEffect::CKnifeSkill*> lines() { return in_table<efEffect::CKnifeSkill>(); }
};

}  // namespace knife_test
