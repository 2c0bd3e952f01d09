// What the rotating-hit and earth-burst tests share: the fire fixture with
// the further pictures these effects name, and item lookups.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../fire/fire_fixture.h"

namespace rotate_test {

class rotate_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "rotate.pak",
                                                    {"ball_05", "circle_02", "hit1", "circle_30", "effect01"}));
  }
  static void expect_vec(const float* got, const D3DXVECTOR3& want) {
    EXPECT_NEAR(got[0], want.x, 1e-4);
    EXPECT_NEAR(got[1], want.y, 1e-4);
    EXPECT_NEAR(got[2], want.z, 1e-4);
  }
  // Reseeds the engine as at the start of the test.
  static void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }
};

}  // namespace rotate_test
