// Starting one effect keeps nothing of it: what the factory hands back is
// given to the drop entry, which deletes what the effect table would not.
#include <gtest/gtest.h>

#include <vector>

#include "battle/interface/effects/spawn.h"
#include "core/layer3d/scene_services.h"

namespace start_effect_test {

namespace layer3d = plovik::core::layer3d;

class StartEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = layer3d::services();
    layer3d::services_t& s = layer3d::services();
    s.create_effect = [this](const layer3d::effect_request_t& request) {
      made_ids.push_back(request.id);
      return request.id == kReturning ? fake() : nullptr;
    };
    s.drop_effect_result = [this](layer3d::effect_t* effect) { dropped.push_back(effect); };
  }
  void TearDown() override { layer3d::services() = saved_; }

  // An opaque handle the test never reaches through.
  layer3d::effect_t* fake() { return reinterpret_cast<layer3d::effect_t*>(&token_); }

  static constexpr int32_t kReturning = 96;
  std::vector<int32_t> made_ids;
  std::vector<layer3d::effect_t*> dropped;

 private:
  layer3d::services_t saved_;
  int token_ = 0;
};

TEST_F(StartEffect, AReturnedEffectIsDroppedAndNothingElse) {
  const D3DXVECTOR3 at(1, 2, 3);
  plovik::Interface::start_effect(plovik::Interface::bare_request(kReturning, at, 1.0f), nullptr, false);
  plovik::Interface::start_effect(plovik::Interface::bare_request(12, at, 1.0f), nullptr, false);
  EXPECT_EQ(made_ids, (std::vector<int32_t>{kReturning, 12}));
  EXPECT_EQ(dropped, std::vector<layer3d::effect_t*>{fake()});
}

}  // namespace start_effect_test
