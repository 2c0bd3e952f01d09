// What the thrust, poison and flare tests share: the fire tests' fixture
// with the further pictures these hits name, a step of an effect as the
// frame makes it, and the ring models of one lifetime.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"

namespace thrust_test {

class thrust_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "thrust.pak", {"ice_01", "blood_00", "blood_01", "effect01", "spark_ball", "hit1"}));
  }
  // The effect's elapsed time grows by the step, then its update runs.
  static bool advance(CEffect* effect, double step) {
    effect->elapsed += step;
    return effect->Update(step);
  }
  // The mesh effects in the table living `lifetime`, in slot order.
  static std::vector<CEffectModel*> models_of(double lifetime) {
    std::vector<CEffectModel*> found;
    for (CEffectModel* model : models())
      if (std::fabs(model->lifetime - lifetime) < 1e-9) found.push_back(model);
    return found;
  }
  static void expect_vec(const float* got, const D3DXVECTOR3& want) {
    EXPECT_NEAR(got[0], want.x, 1e-4);
    EXPECT_NEAR(got[1], want.y, 1e-4);
    EXPECT_NEAR(got[2], want.z, 1e-4);
  }
};

}  // namespace thrust_test
