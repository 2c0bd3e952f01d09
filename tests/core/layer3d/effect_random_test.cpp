// The effects' uniform draw as the program installs it: the process-wide
// xorshift128's next word as an unsigned value, rounded to a float, over
// 2^32.
#include <gtest/gtest.h>

#include "core/layer3d/scene_services.h"
#include "plib/xorshift.h"

namespace effect_random_test {

TEST(EffectRandomTest, DrawsTheProgramEngineOverTwoToThe32) {
  plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
  const plovik::Xorshift::xorshift_t<128> saved = engine;
  engine = {1u, 2u, 3u, 0xFFFFFFFFu};
  plovik::Xorshift::xorshift_t<128> same = engine;
  const auto& draw = plovik::core::layer3d::services().effect_random;
  ASSERT_TRUE(draw);
  for (int i = 0; i < 4; ++i) {
    const float u = draw();
    EXPECT_EQ(u, static_cast<float>(same.next()) / 4294967296.0f) << i;
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
  }
  EXPECT_EQ(engine.w, same.w);
  engine = saved;
}

}  // namespace effect_random_test
