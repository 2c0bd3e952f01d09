// What the glaciation and ice pillar tests share: the ice fixture with the
// delayed sounds parked in the effect table (as the game runs them), and a
// way to run one effect as the table would.
#pragma once

#include <gtest/gtest.h>

#include "../ice/ice_fixture.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace glaciation_test {

class glaciation_fixture_t : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    InstallDelayedSounds();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    ice_fixture_t::TearDown();
  }
  // Elapsed first, then the update, as the table runs a started effect.
  static bool advance(CEffect* effect, double step) {
    effect->elapsed += step;
    return effect->Update(step);
  }
};

}  // namespace glaciation_test
