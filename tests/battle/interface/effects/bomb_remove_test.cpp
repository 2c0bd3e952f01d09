// A bomb removal: the white flash's phases on live frames, and the smoke
// burst's billboards, their random draws and the sound after them.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/effects/effects_fixture.h"

namespace bomb_remove_test {

using namespace effects_fixture;
using plovik::Interface::start_white_flash;
using plovik::Interface::white_t;

struct billboard_t {
  D3DXVECTOR3 point;
  uint32_t colour;
  float size;
};

class BombRemoveTest : public EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    plovik::core::layer3d::services_t& s = plovik::core::layer3d::services();
    s.spawn_smoke_billboard = [this](const D3DXVECTOR3& point, uint32_t colour, float size) {
      billboards.push_back({point, colour, size});
      return nullptr;
    };
    s.effect_random = [this] {
      ++draws;
      if (script.empty()) return 0.5f;
      const float u = script.front();
      script.pop_front();
      return u;
    };
  }

  std::vector<billboard_t> billboards;
  std::deque<float> script;
  int draws = 0;
};

TEST_F(BombRemoveTest, TheFlashFadesInHoldsAndFadesOutOnLiveFrames) {
  const struct {
    bool strong;
    double hold, out;
  } cases[] = {{true, 0.31, 0.79}, {false, 0.11, 0.29}};
  for (const auto& c : cases) {
    const std::weak_ptr<white_t> flash = start_white_flash(harness().core(), c.strong);
    ASSERT_FALSE(flash.expired());
    plovik::widget::solid_box_t* box = flash_box();
    ASSERT_EQ(box, flash.lock()->box.get());
    EXPECT_EQ(box->alpha, 0.0);
    EXPECT_EQ(box->color, 0xFFFFFFFFu);
    EXPECT_EQ(box->depth, 1.0f);
    EXPECT_EQ(box->rect.right, 1280.0f);
    EXPECT_EQ(box->rect.bottom, 720.0f);
    // Paused frames change nothing, however long.
    harness().steps(3, 1.0, false);
    harness().step(0.05);
    harness().step(0.05);
    EXPECT_NEAR(box->alpha, 0.5, 1e-9) << "the first live frame only starts the fade";
    harness().steps(2, 1.0, false);
    EXPECT_NEAR(box->alpha, 0.5, 1e-9);

    const flash_times_t times = time_flash();
    EXPECT_NEAR(times.fading - times.white, c.hold, 0.025) << c.strong;
    EXPECT_NEAR(times.gone - times.fading, c.out, 0.025) << c.strong;
    EXPECT_TRUE(flash.expired()) << "the flash ends itself with its box";
  }
}

TEST_F(BombRemoveTest, SmokeRingsRiseOverTheGroundPoint) {
  const D3DXVECTOR3 p(10.0f, 1.0f, -4.0f);
  // Step one draws the height jitter at the top (+s), the side jitter at the
  // bottom (-s); every other draw is 0.5.
  script = {1.0f, 0.0f};
  std::vector<std::string> sounds;
  plovik::Interface::bomb_remove_smoke(p, 2, [&sounds](const char* name, float volume) {
    sounds.push_back(std::string(name) + " " + std::to_string(volume));
  });
  EXPECT_EQ(draws, 2 * 4 * 5);
  ASSERT_EQ(billboards.size(), 16u);
  for (const billboard_t& b : billboards) EXPECT_EQ(b.colour, 0xA0F0F0F0u);
  // Ring 1 centre (p.x, p.y + 3.5s, p.z - 3.3), ring 2 (p.x, p.y + 4.5s,
  // p.z - 6.65); the second billboard of a step lies (0.7 - 0.2 u1) x 10s
  // from the first at the turn 2 pi v (v = 0.5: towards -x).
  const struct {
    size_t index;
    D3DXVECTOR3 point;
    float size;
  } expected[] = {
      {0, {10.0f - 2.0f, 8.0f + 2.0f, -7.3f}, 20.0f},
      {1, {8.0f - 12.0f, 10.0f, -7.3f}, 12.0f},
      {2, {10.0f, 8.0f, -7.3f}, 20.0f},
      {8, {10.0f, 10.0f, -10.65f}, 20.0f},
      {9, {-2.0f, 10.0f, -10.65f}, 12.0f},
  };
  for (const auto& e : expected) {
    const billboard_t& b = billboards[e.index];
    EXPECT_NEAR(b.point.x, e.point.x, 1e-4f) << e.index;
    EXPECT_NEAR(b.point.y, e.point.y, 1e-4f) << e.index;
    EXPECT_NEAR(b.point.z, e.point.z, 1e-4f) << e.index;
    EXPECT_FLOAT_EQ(b.size, e.size) << e.index;
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"sc113 1.000000"}));

  // Without strength there is no jitter to draw.
  draws = 0;
  billboards.clear();
  plovik::Interface::bomb_remove_smoke(p, 0, nullptr);
  EXPECT_EQ(draws, 2 * 4 * 3);
  EXPECT_EQ(billboards.size(), 16u);
}

TEST_F(BombRemoveTest, TheFigureCommandBurstsAtItsGroundPoint) {
  const auto figure = figures.add(11, actor_rows::kSlime, {4, 3});
  ASSERT_TRUE(figure);
  figure->set_base_position(D3DXVECTOR3(1.0f, 0.0f, 2.0f));
  run(screen().play_bomb_remove(11, 1));
  ASSERT_EQ(billboards.size(), 16u);
  EXPECT_NEAR(billboards[0].point.x, 1.0f, 1e-4f);
  EXPECT_NEAR(billboards[0].point.y, 3.5f, 1e-4f);
  EXPECT_NEAR(billboards[0].point.z, 2.0f - 3.3f, 1e-4f);
  ASSERT_EQ(harness().sounds.size(), 1u);
  EXPECT_EQ(harness().sounds[0].name, "sc113");

  // A unit without a figure: nothing.
  billboards.clear();
  run(screen().play_bomb_remove(12, 1));
  EXPECT_TRUE(billboards.empty());
  EXPECT_EQ(harness().sounds.size(), 1u);
}

}  // namespace bomb_remove_test
