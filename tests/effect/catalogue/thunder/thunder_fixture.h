// What the thunder and thunder-grid tests share: the fire tests' fixture
// (spawn trace, seeded engine, the catalogue bound, lookups by picture, the
// sounds played) with the further pictures these effects name, and the bolts
// and balls in the table.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"

namespace thunder_test {

class thunder_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "thunder.pak", {"thunder_00", "thunder_04", "circle_02", "beam_00", "beam_02", "shine_00",
                                       "hit1", "hit2"}));
  }

  // The framework's falling volts in the table (not the running bolts).
  static std::vector<::CLightningVolt*> volts() { return in_table<::CLightningVolt>(); }
  static std::vector<CLightningRun*> runs() { return in_table<CLightningRun>(); }
  static std::vector<CThunderBall*> balls() { return in_table<CThunderBall>(); }
};

}  // namespace thunder_test
