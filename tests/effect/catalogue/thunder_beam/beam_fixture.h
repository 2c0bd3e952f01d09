// What the thunder beam and black hole tests share: the fire tests' fixture
// (spawn trace, seeded engine and its replay, the catalogue bound, sounds
// recorded) with the pictures these effects name, and a runner that steps
// one effect as the table does.
#pragma once

#include <gtest/gtest.h>

#include "../fire/fire_fixture.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/sound/sound_effect.h"
#include "support/effect_pictures.h"

namespace beam_test {

class beam_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    InstallDelayedSounds();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "beam.pak", {"shine_00", "beam_00", "beam_02", "thunder_00", "thunder_04", "circle_02",
                                    "circle_19", "explo_00"}));
  }
  void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }
  // Runs an effect as the table would: elapsed first, then the update.
  static bool advance(CEffect* effect, double step) {
    effect->elapsed += step;
    return effect->Update(step);
  }
};

}  // namespace beam_test
