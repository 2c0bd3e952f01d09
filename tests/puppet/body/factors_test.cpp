/*
 * Exercises how live factors combine into a figure's alpha, colour, brightness and depth bias. An
 * add call returns a handle, and the factor counts only while that handle lives, so the tests drop
 * handles, recompute and compare. pose(nullptr) folds the fade and colour factors into the body's
 * fields and passes the output colour to the holder, whose recorded poses the tests read back.
 * Depth bias takes its own path, through refresh_depth_bias and refresh_bias, and needs no pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "body_fixture.h"
#include "puppet/body/puppet.h"

namespace factors_test {

using body_fixture::BodyFixture;
using plovik::puppet::implement_t;
using colour_t = implement_t::colour_factor_t;

class BodyFactors : public BodyFixture {};

TEST_F(BodyFactors, FadeFactorsMultiplyIntoTheAlpha) {
  auto puppet = figure("UNIT\\FADE");
  auto a = puppet->add_factor(0.5);
  auto b = puppet->add_factor(0.5);
  puppet->body->pose(nullptr);
  EXPECT_EQ(puppet->body->alpha, 64);  // trunc(255 x 0.25 + 0.5)
  ASSERT_EQ(holder_of(*puppet).poses.size(), 1u);
  // The colour is packed with alpha in the top byte: 64 is 0x40, above white channels because no
  // colour factor was added.
  EXPECT_EQ(holder_of(*puppet).poses.back().colour, 0x40FFFFFFu);

  // Each handle ends its factor; the list goes once both are gone.
  a.reset();
  puppet->body->pose(nullptr);
  // One factor of 0.5 is left: trunc(255 x 0.5 + 0.5) = 128.
  EXPECT_EQ(puppet->body->alpha, 128);
  b.reset();
  puppet->body->pose(nullptr);
  EXPECT_EQ(puppet->body->alpha, 255);
  EXPECT_EQ(puppet->body->fade_factors, nullptr);
}

TEST_F(BodyFactors, ColourFactorsTakeTheMinimumColourAndTheProductOfAlphas) {
  auto puppet = figure("UNIT\\COLOUR");
  implement_t& body = *puppet->body;
  auto first = body.add_colour_factor({1.0f, 0.2f, 1.0f, 1.0f});
  body.pose(nullptr);
  // Factors are given as red, green, blue, alpha but packed as alpha, red, green, blue: green 0.2
  // x 255 = 51 = 0x33 lands in the third byte.
  EXPECT_EQ(body.colour, 0xFFFF33FFu);  // the only live factor as it is

  auto second = body.add_colour_factor({0.5f, 1.0f, 1.0f, 0.5f});
  body.pose(nullptr);
  // Minimum per channel: red 0.5 gives 0x80, green 0.2 gives 0x33, blue 1 gives 0xFF. The alphas
  // multiply instead, 1 x 0.5, which gives 0x80.
  EXPECT_EQ(body.colour, 0x808033FFu);
  EXPECT_EQ(body.alpha, 128);
  EXPECT_EQ(holder_of(*puppet).poses.back().colour, 0x808033FFu);

  // Dropping the last one turns the figure white again and frees the list.
  first.reset();
  second.reset();
  body.pose(nullptr);
  EXPECT_EQ(body.colour, 0xFFFFFFFFu);
  EXPECT_EQ(holder_of(*puppet).poses.back().colour, 0xFFFFFFFFu);
  EXPECT_EQ(body.colour_factors, nullptr);
}

TEST_F(BodyFactors, BrightnessScalesTheOutputColourOnly) {
  struct case_t {
    std::vector<float> factors;
    D3DCOLOR expected;
  };
  // Rounding example for 0.5: 0x80 is 128 and becomes 64, 0xFF is 255 and becomes 127.5, rounded
  // to 128, and 0x40 is 64 and becomes 32, hence 0x408020. Alpha stays 0xFF in these rows, even
  // where the channels go dark, and a NaN factor darkens like zero.
  const case_t cases[] = {
      {{1.5f}, 0xFF80FF40u},        // at or above 1 the colour stays
      {{0.5f}, 0xFF408020u},        // each channel x 0.5, rounded
      {{0.5f, 0.5f}, 0xFF204010u},  // the product of the live factors
      {{0.0f}, 0xFF000000u},        // at or below 0 the channels go dark
      {{-2.0f}, 0xFF000000u},      {{std::nanf("")}, 0xFF000000u},
  };
  for (const case_t& c : cases) {
    auto puppet = figure("UNIT\\BRIGHT");
    // Three different channel values, 0x80, 0xFF and 0x40, so that a swapped channel would show in
    // the result.
    auto tint = puppet->body->add_colour_factor({128 / 255.0f, 1.0f, 64 / 255.0f, 1.0f});
    // The handles have to stay alive until after the pose; a factor whose handle is gone would not
    // count.
    std::vector<std::shared_ptr<float>> handles;
    for (float f : c.factors) handles.push_back(puppet->body->add_brightness_factor(f));
    puppet->body->pose(nullptr);
    EXPECT_EQ(holder_of(*puppet).poses.back().colour, c.expected) << c.factors[0];
    EXPECT_EQ(puppet->body->colour, 0xFF80FF40u) << "the combined colour keeps its channels";
  }
}

TEST_F(BodyFactors, OutOfRangeAndNaNFactorsSaturate) {
  auto puppet = figure("UNIT\\WILD");
  implement_t& body = *puppet->body;
  auto tint = body.add_colour_factor({std::nanf(""), 1e30f, -5.0f, 2.0f});
  body.pose(nullptr);
  // NaN red and negative blue become 0, while the oversized green and alpha stop at 0xFF.
  EXPECT_EQ(body.colour, 0xFF00FF00u);

  // A fade beyond every float is no fade; a NaN fade hides the figure.
  auto huge = body.add_factor(1e300);
  body.pose(nullptr);
  // 1e300 does not fit a float, so the stored fade is held at the largest finite one instead of
  // turning into infinity.
  EXPECT_EQ(body.fade, std::numeric_limits<float>::max());
  EXPECT_EQ(body.alpha, 255);
  // The huge factor has to end first, so that the NaN is judged alone.
  huge.reset();
  auto broken = body.add_factor(std::nan(""));
  body.pose(nullptr);
  EXPECT_FALSE(body.visible);
  EXPECT_EQ(body.alpha, 0);
}

TEST_F(BodyFactors, HandlesCopyToAReplacementFigure) {
  auto old_figure = figure("UNIT\\OLD");
  auto dim = old_figure->add_factor(0.5);
  auto dead = old_figure->add_factor(0.25);
  auto red = old_figure->body->add_colour_factor({1.0f, 0.0f, 0.0f, 1.0f});
  auto half = old_figure->body->add_brightness_factor(0.5f);
  // Ended before the lists are read, so the 0.25 must not show up in them or in the replacement's
  // alpha.
  dead.reset();

  auto fades = old_figure->fade_factors();
  ASSERT_EQ(fades.size(), 1u) << "only live factors are handed on";
  EXPECT_EQ(fades[0], dim);

  auto replacement = figure("UNIT\\NEW");
  replacement->body->copy_fade_factors(fades);
  replacement->body->copy_colour_factors(old_figure->colour_factors());
  replacement->body->copy_brightness_factors(old_figure->brightness_factors());
  // A null handle adds nothing and leaves the fades copied before in place; the alpha below is
  // still 128.
  replacement->body->copy_fade_factors({nullptr});
  replacement->body->pose(nullptr);
  EXPECT_EQ(replacement->body->alpha, 128);
  // Alpha comes from the fade of 0.5, red from 1.0 x brightness 0.5, both 0x80; the red factor
  // holds green and blue at 0.
  EXPECT_EQ(holder_of(*replacement).poses.back().colour, 0x80800000u);

  // The caller's handles still end the factors on both figures.
  fades.clear();
  // fades shared this handle, so it had to be cleared first; otherwise the factor would outlive
  // the reset.
  dim.reset();
  red.reset();
  half.reset();
  replacement->body->pose(nullptr);
  // White again shows that the copied lists do not keep a factor alive by themselves.
  EXPECT_EQ(holder_of(*replacement).poses.back().colour, 0xFFFFFFFFu);
}

TEST_F(BodyFactors, DepthBiasIsTheLargestLiveFactorElseTheBias) {
  auto puppet = figure("UNIT\\BIAS");
  implement_t& body = *puppet->body;
  body.refresh_depth_bias();
  // With no factor present the depth bias is the body's own bias, 1 by default.
  EXPECT_EQ(body.depth_bias, 1.0f);

  // Adding a factor updates the depth bias at once, without a refresh call. Its presence alone
  // replaces the default of 1.
  auto negative = body.add_bias_factor(-1.0f);
  EXPECT_EQ(body.depth_bias, 0.0f) << "a negative pull counts as none";
  auto larger = body.add_bias_factor(2.5f);
  auto missing = body.add_bias_factor(std::nanf(""));
  EXPECT_EQ(body.depth_bias, 2.5f);
  larger.reset();
  // Dropping a handle is followed by an explicit refresh, which works out the maximum of what is
  // left: here -1 and NaN, giving 0.
  body.refresh_depth_bias();
  EXPECT_EQ(body.depth_bias, 0.0f);
  negative.reset();
  body.refresh_depth_bias();
  EXPECT_EQ(body.depth_bias, 1.0f) << "a NaN factor alone asks for nothing";
  missing.reset();
  body.refresh_depth_bias();
  // The refresh also removes ended factors from the list.
  EXPECT_TRUE(body.bias_factors.empty());
}

TEST_F(BodyFactors, ScaleAlphaSetsTheBaseBiasAndTheGlowLift) {
  auto puppet = figure("UNIT\\LIFT");
  implement_t& body = *puppet->body;
  // The first value passes from base_bias through bias to depth_bias, since neither a motion bias
  // nor a factor overrides it. The second becomes the glow lift.
  body.set_scale_alpha(3.0f, 0.5f);
  EXPECT_EQ(body.base_bias, 3.0f);
  EXPECT_EQ(body.bias, 3.0f);
  EXPECT_EQ(body.depth_bias, 3.0f);
  EXPECT_EQ(body.glow_lift, 0.5f);

  // NaN keeps the base bias and clears the lift.
  body.set_scale_alpha(std::nanf(""), std::nanf(""));
  EXPECT_EQ(body.base_bias, 3.0f);
  EXPECT_EQ(body.glow_lift, 0.0f);

  // A running motion's bias wins over the base one.
  body.motion_bias = 0.25f;
  body.set_scale_alpha(4.0f, 0.0f);
  // The base bias is still stored while the motion's bias hides it, ready for when the motion
  // ends.
  EXPECT_EQ(body.base_bias, 4.0f);
  EXPECT_EQ(body.bias, 0.25f);
  EXPECT_EQ(body.depth_bias, 0.25f);
  // NaN marks that no motion bias applies; the refresh then falls back to the stored base of 4 and
  // carries it on to the depth bias.
  body.motion_bias = std::nanf("");
  body.refresh_bias();
  EXPECT_EQ(body.depth_bias, 4.0f);
}

}  // namespace factors_test
