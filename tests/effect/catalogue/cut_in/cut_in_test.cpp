// The portrait cut-in on the recording device: picture names, the trail's
// shading, the sweep of picture 10 and its end, the endless pictures, a
// missing picture, sounds and the rows that build it.
#include <gtest/gtest.h>

#include <cmath>

#include "cut_in_fixture.h"
#include "effect/base/shared_values.h"
#include "platform/d3d9/device_extras.h"

namespace cut_in_test {

TEST(CutInNames, NumberAndVariantPickTheFormat) {
  struct case_t {
    int32_t picture, variant;
    const char* name;
  } cases[] = {{7, 0, "effect\\cutin07a"},     {123, 2, "effect\\cutin123c"}, {1000, -1, "effect\\cut1000"},
               {99, 1, "effect\\cutin99b"},    {999, -1, "effect\\cut999"},   {10, -1, "effect\\cut010"},
               {1000, 0, "effect\\cutin1000a"}};
  for (const case_t& c : cases) EXPECT_EQ(CutInPictureName(c.picture, c.variant), c.name) << c.picture;
}

TEST(CutInShade, WhitenessFadesTheTrailAndAddsGrey) {
  struct case_t {
    int32_t entry;
    float whiteness, visibility;
    uint32_t colour, white;
  } cases[] = {
      {0, 0.0f, 1.0f, 0xFFFFFFFFu, 0u},            // newest, plain
      {0, 0.75f, 1.0f, 0x7FFFFFFFu, 0x7FBFBFBFu},  // g = 0.5: alpha 127, grey 191
      {9, 0.0f, 1.0f, 0x0AFFFFFFu, 0u},            // oldest: 0.4 × 1/10 → 10
      {0, 0.4f, 0.5f, 0x7FFFFFFFu, 0x7F666666u},   // below 0.5 no fading, grey 102
      {0, 1.0f, 1.0f, 0x00FFFFFFu, 0x00FFFFFFu},   // fully white is fully faded
  };
  for (const case_t& c : cases) {
    const cut_in_shade_t shade = CutInShade(c.entry, efEffect::CCutIn::kTrail, c.whiteness, c.visibility);
    EXPECT_EQ(shade.colour, c.colour) << c.entry << " " << c.whiteness;
    EXPECT_EQ(shade.white, c.white) << c.entry << " " << c.whiteness;
  }
}

class CutInTest : public cut_in_fixture_t {
 protected:
  // The quads the portrait drew in pass 8.
  size_t pass8_quads() {
    platform::d3d9::clear_recorded_calls(device_);
    DrawEffects(8, 0xFFFFFFFFu);
    size_t n = 0;
    for (const auto& c : platform::d3d9::recorded_calls(device_))
      n += c.call == platform::d3d9::call_t::draw_primitive_up;
    return n;
  }
};

TEST_F(CutInTest, PictureTenSweepsFromTheFirstKeyAndEndsNearOnePointEightSeconds) {
  EffectRequest request;
  request.effect_id = 555;
  CEffect* made = CreateEffect(request);
  auto* cut = dynamic_cast<efEffect::CCutIn*>(made);
  ASSERT_NE(cut, nullptr);
  EXPECT_FALSE(cut->endless);
  DropEffectResult(made);  // it ends by itself: left to the table
  ASSERT_EQ(only_cut_in(), cut);
  EXPECT_EQ(cut->pass_id, 8);
  frames.step(0.0);
  // −2 D a, with D the 1280 × 720 viewport's diagonal and a = (1, −3) / √10.
  const double diagonal = std::hypot(1280.0, 720.0);
  const float x = static_cast<float>(-2 * diagonal / std::sqrt(10.0)), y = -3 * x;
  for (const D3DXVECTOR3& p : cut->positions) {
    EXPECT_NEAR(p.x, x, 0.01f);
    EXPECT_NEAR(p.y, y, 0.01f);
  }
  EXPECT_EQ(pass8_quads(), 10u + 2u) << "ten images and two frame bands";
  // Halfway across (4/15 + 0.3 s) the picture is at the middle of ±40 a, the
  // trail behind it, not yet white.
  frames.run(34, 1.0 / 60);
  EXPECT_NEAR(cut->positions[0].x, 0.0f, 0.5f);
  EXPECT_NEAR(cut->positions[0].y, 0.0f, 1.5f);
  EXPECT_GT(cut->positions[9].y, cut->positions[0].y);
  EXPECT_EQ(cut->whiteness, 0.0f);
  // Leaving, it whitens: each image is drawn twice.
  frames.run(20, 1.0 / 60);
  EXPECT_GT(cut->whiteness, 0.0f);
  EXPECT_EQ(pass8_quads(), 20u + 2u);
  const int more = frames_until_gone(cut, 1.0 / 60, 200);
  const double ended = (34 + 20 + more) / 60.0;
  EXPECT_NEAR(ended, 4.0 / 15 + 0.6 + 4.0 / 15 + 2.0 / 3, 1.5 / 60);
}

TEST_F(CutInTest, OtherPicturesNeverEndAndACallerKeepingNothingDeletesThem) {
  EffectRequest request;
  request.effect_id = 406;
  request.parameter2 = effect_word_t::of_float(7.0f);  // picture
  request.parameter3 = effect_word_t::of_float(0.0f);  // variant a
  request.size = 1.0f;
  CEffect* made = CreateEffect(request);
  ASSERT_NE(dynamic_cast<efEffect::CCutIn*>(made), nullptr);
  EXPECT_TRUE(made->endless);
  EXPECT_EQ(made->time_mask, kEffectGroupSpawned);
  made->flags |= kEffectFlagKeep;
  frames.run(600, 1.0 / 60);
  EXPECT_TRUE(live(made)) << "still shown after ten seconds";
  DropEffectResult(made);
  EXPECT_EQ(only_cut_in(), nullptr);
}

TEST_F(CutInTest, AppendedAfterFreeSlotsInTheOrdinaryGroup) {
  // A freed slot at the start of the table is passed over.
  auto* first = SpawnCutInNumber(7);
  auto* second = SpawnCutInNumber(7);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  delete first;
  CEffect* third = SpawnCutInNumber(7);
  ASSERT_NE(third, nullptr);
  EXPECT_GT(third->table_slot, second->table_slot);
  EXPECT_EQ(third->time_mask, kEffectGroupOrdinary);
  EXPECT_EQ(effect_table.live_count(8), 2);
}

TEST_F(CutInTest, AMissingPictureIsLoggedAndDrawsNothing) {
  CEffect* made = SpawnCutInNumber(321);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(log_.count("cut-in: picture \"effect\\cut321\" not loaded"), 1u);
  frames.step(0.0);
  EXPECT_EQ(pass8_quads(), 0u);
  frames.run(3, 0.1);
  EXPECT_TRUE(live(made));
  // A present one draws its ten images in the same frame.
  ASSERT_NE(SpawnCutInA(7, 1.0f, 1), nullptr);
  frames.step(0.0);
  EXPECT_EQ(pass8_quads(), 10u);
}

TEST_F(CutInTest, TheSoundFlagPicksTheSounds) {
  effect_test::sound_recorder_t sounds;
  ASSERT_NE(SpawnCutInVariant(7, 0, 1.0f, 1, 0), nullptr);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef720"}));
  sounds.clear();
  ASSERT_NE(SpawnCutInVariant(7, 0, 1.0f, 1, 1), nullptr);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef70z2"}));
  frames.run(10, 0.1);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef70z2", "ef906", "ef907"}));
}

// Battle data: hostile numbers give a name nobody has or an unusable size,
// never a crash or a name past the letters.
TEST_F(CutInTest, HostileArgumentsDrawNothingOrStayBounded) {
  EXPECT_EQ(CutInPictureName(7, 1000), "effect\\cutin07z");
  EXPECT_EQ(CutInPictureName(-2147483647 - 1, -1), "effect\\cut-2147483648");
  const float nan = std::nanf("");
  ASSERT_NE(SpawnCutInVariant(7, 0, nan, -1, 0), nullptr);
  ASSERT_NE(SpawnCutInVariant(7, 0, 1e30f, 1, 0), nullptr);
  ASSERT_NE(SpawnCutInVariant(-2147483647 - 1, 2147483647, -4.0f, -2147483647 - 1, 7), nullptr);
  frames.run(3, 0.5);
  EXPECT_EQ(in_table<efEffect::CCutIn>().size(), 3u);
}

TEST_F(CutInTest, EveryCutInIdIsLive) {
  for (int32_t id : {406, 555, 556, 557, 585, 652}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

}  // namespace cut_in_test
