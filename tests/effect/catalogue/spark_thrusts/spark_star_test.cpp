// The spark star: 24 streaks whose colour keeps only the RGB asked for
// (white for 0) under a random alpha of 160 … 239, each delayed by less than
// 0.2 s and as long as the size says.
#include <gtest/gtest.h>

#include <cstdint>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"

namespace spark_star_test {

class SparkStar : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "star.pak", {"spark_ball"}));
  }
};

TEST_F(SparkStar, KeepsOnlyTheRgbUnderARandomAlphaAndDelaysEachStreak) {
  const struct {
    uint32_t colour;
    uint32_t rgb;
  } cases[] = {{0u, 0xFFFFFFu}, {0x00C83232u, 0xC83232u}, {0x12345678u, 0x345678u}};
  for (const auto& c : cases) {
    trace.clear();
    effect_test::seed_engine(11, 22, 33, 44);
    SpawnSparkStar(D3DXVECTOR3(1.0f, 2.0f, 3.0f), c.colour, 2.0f);
    const auto streaks = showing("spark_ball");
    ASSERT_EQ(streaks.size(), 24u) << std::hex << c.colour;
    bool some_delayed = false;
    for (const auto& s : streaks) {
      EXPECT_EQ(s.params.colour & 0xFFFFFFu, c.rgb);
      const uint32_t alpha = s.params.colour >> 24;
      EXPECT_GE(alpha, 160u);
      EXPECT_LE(alpha, 239u);
      EXPECT_GE(s.start_delay, 0.0);
      EXPECT_LT(s.start_delay, 0.2);
      some_delayed = some_delayed || s.start_delay > 0.0;
      EXPECT_GE(s.lifetime, 0.4);
      EXPECT_LT(s.lifetime, 0.5);
      // Full length (1.6 … 2.6) × 0.525 × s, made at 0.7 of it.
      EXPECT_GE(s.size.a[1], 1.6f * 0.525f * 2.0f * 0.999f);
      EXPECT_LT(s.size.a[1], 2.6f * 0.525f * 2.0f);
      EXPECT_LE(s.size.a[0], 0.0201f * s.size.a[1]);
    }
    EXPECT_TRUE(some_delayed);
  }
}

}  // namespace spark_star_test
