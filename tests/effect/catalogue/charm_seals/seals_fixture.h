// What the charm seal, spider-web and elemental row tests share: the
// catalogue fixture with the pictures these effects name mounted, the sounds
// they play recorded, and lookups of traced items by picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"
#include "support/effect_harness.h"
#include "support/effect_pictures.h"
#include "support/effect_spawn_trace.h"

namespace seals_test {

using smoke_test::replay_t;

class seals_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "seals.pak",
        {"fuda", "cross_01", "ball_02", "ball_03", "s_spiderweb", "circle_02", "circle_17"}));
    InstallDelayedSounds();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    catalogue_fixture_t::TearDown();
  }

  // The traced items showing `name`, in order.
  std::vector<test_support::traced_item_t> items_of(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  // A request for `id` at `at` with size `size`.
  static EffectRequest request_of(int32_t id, const D3DXVECTOR3& at, float size) {
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.size = size;
    return r;
  }

  effect_test::sound_recorder_t sounds;
};

}  // namespace seals_test
