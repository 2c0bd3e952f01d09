// The pop-up signs over the floor: the kotodama sign's rise, growth and fade
// over 2.5 s and its picture by id, the exclamation mark's stretch, bounce
// and fade within a second with its sound, and both ending themselves.
#include "battle/interface/signs/pop_signs.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/interface/cockpit/cockpit.h"
#include "core/core.h"
#include "signs_fixture.h"
#include "widget/image_box.h"

namespace pop_signs_test {

using namespace plovik::Interface;
using namespace signs_fixture;

// Tests the signs at two levels. The curve functions are evaluated directly at chosen times,
// including the joints between their segments. The signs themselves are then started by commands
// pushed to the screen and found again by walking the draw list at their priority, which also
// shows when they are gone. Running a command already steps one frame, so that frame counts
// towards a sign's age.
TEST(PopSignCurves, TheKotodamaSignRisesGrowsAndFades) {
  // Pixels above the point, scale, alpha; the 0.2 powers make each curve
  // start fast.
  struct look_case_t {
    double t;
    double rise, scale, alpha;
  } const cases[] = {
      {0.0, 75.0, 0.757858283255199, 0.0},
      {0.1, 75.0 + 75.0 * 0.5898945623563899, 0.8218759147586129, 0.7247796636776955},
      {0.6, 138.30906598830825, 1.0, 1.0},
      {1.4, 150.0, 1.0, 1.0},
      {2.25, 150.0, 1.0, 1.0},
      {2.375, 150.0, 1.0, 0.5},
      {2.5, 150.0, 1.0, 0.0},
  };
  // The expected rise fits 75 + 75 x (t / 1.4)^0.2: at 0.1 s the power is 0.5899, and from 1.4 s
  // on the rise stays at 150. Opacity is full by 0.6 s and falls evenly over the last quarter
  // second, so 2.375 s gives one half.
  for (const look_case_t& c : cases) {
    const kotodama_look_t look = kotodama_look(c.t, pop_kotodama_t::kDuration);
    EXPECT_NEAR(look.rise, c.rise, 1e-9) << c.t;
    EXPECT_NEAR(look.scale, c.scale, 1e-12) << c.t;
    EXPECT_NEAR(look.alpha, c.alpha, 1e-12) << c.t;
  }
}

TEST(PopSignCurves, TheExclamationMarkStretchesDipsAndComesBack) {
  struct mark_case_t {
    double t;
    float stretch;
    double alpha;
  } const cases[] = {{0.0, 0.05f, 0.0}, {0.05, 0.05f + 0.95f / 3.0f, 0.5},
                     {0.15, 1.0f, 1.0}, {0.25, 0.95f, 1.0},
                     {0.35, 1.0f, 1.0}, {0.6, 1.0f, 1.0},
                     {0.95, 1.0f, 0.5}, {1.0, 1.0f, 0.0}};
  // The stretch climbs from 0.05 to 1 in 0.15 s, so 0.05 s is a third of the way. Opacity takes
  // 0.1 s at either end, hence one half at 0.05 and 0.95 s.
  for (const mark_case_t& c : cases) {
    EXPECT_NEAR(exclamation_stretch(c.t), c.stretch, 1e-6f) << c.t;
    EXPECT_NEAR(exclamation_alpha(c.t), c.alpha, 1e-12) << c.t;
  }
  EXPECT_EQ(exclamation_stretch(0.0), 0.05f) << "exactly the 32-bit constant";
  EXPECT_EQ(exclamation_stretch(0.25), 0.95f);
  // Halfway down and halfway back up the dip both give 0.975, so its two sides are straight lines.
  EXPECT_NEAR(exclamation_stretch(0.2), 0.975f, 1e-6f);
  EXPECT_NEAR(exclamation_stretch(0.3), 0.975f, 1e-6f);
}

class PopSignsTest : public SignsTest {
 protected:
  // The sign pictures drawn at that priority.
  std::vector<plovik::widget::image_box_t*> pictures_at(plovik::draw::priority_id priority) {
    // These pointers own nothing and dangle once a sign ends, so the list is fetched again after
    // stepping. The cast passes over other kinds of node at the same priority.
    std::vector<plovik::widget::image_box_t*> found;
    core()->draws->for_each_in(priority, priority, [&](plovik::draw::node_t& node) {
      if (auto* box = dynamic_cast<plovik::widget::image_box_t*>(&node)) found.push_back(box);
    });
    return found;
  }
};

TEST_F(PopSignsTest, AKotodamaSignShowsItsIdsPictureAndEndsAfter2Point5Seconds) {
  const area_t area{2, 3, 3, 4};
  const size_t owned = core()->owned->size();
  // Bits 20 to 23 of this id hold 3, giving picture 1015 + 3 = 1018; the low 7 plays no part in
  // the choice.
  run(screen().pop_kotodama(0x00300007, area));
  std::vector<plovik::widget::image_box_t*> shown = pictures_at(pop_kotodama_t::kPriority);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(panels_fixture::image_of(*shown[0]), 1018) << "1015 + bits 20 to 23";
  EXPECT_FALSE(shown[0]->round);
  EXPECT_EQ(shown[0]->depth, 1.0f);
  EXPECT_EQ(core()->owned->size(), owned + 1);
  // With the frame that ran the command this makes 159 frames, about 2.48 s, just short of the
  // end.
  steps(158);
  EXPECT_EQ(pictures_at(pop_kotodama_t::kPriority).size(), 1u);
  steps(2);  // 160 frames: 2.5 s
  EXPECT_TRUE(pictures_at(pop_kotodama_t::kPriority).empty());
  EXPECT_EQ(core()->owned->size(), owned);

  run(screen().pop_youkon(5, area));
  shown = pictures_at(pop_kotodama_t::kPriority);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(panels_fixture::image_of(*shown[0]), 1014) << "the sign without an id";
}

TEST_F(PopSignsTest, AKotodamaSignWaitsWhileTheGameIsPaused) {
  run(screen().pop_youkon(1, {2, 3, 3, 4}));
  // At the usual step 400 frames would be 6.25 s, well past the sign's life, so its survival shows
  // that frames of zero length do not age it.
  harness().steps(400, 0.0);
  EXPECT_EQ(pictures_at(pop_kotodama_t::kPriority).size(), 1u);
  harness().steps(400, kTick, false);
  EXPECT_EQ(pictures_at(pop_kotodama_t::kPriority).size(), 1u) << "nor on frames that are not live";
}

TEST_F(PopSignsTest, AnExclamationMarkSoundsStretchesAndEndsWithinASecond) {
  run(screen().pop_exclamation({4, 4}));
  // This sound arrives in the harness's own list, not in the recorder that stands in for the
  // alert's player.
  ASSERT_EQ(harness().sounds.size(), 1u);
  EXPECT_EQ(harness().sounds[0].name, "sc701");
  EXPECT_EQ(harness().sounds[0].volume, 1.0f);
  std::vector<plovik::widget::image_box_t*> shown = pictures_at(pop_exclamation_t::kPriority);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(panels_fixture::image_of(*shown[0]), 1011);
  EXPECT_EQ(shown[0]->scale.x, 0.25f);
  // Only the height is stretched. After one frame the stretch is about 0.149, so y is near 0.037
  // while x keeps the full 0.25.
  EXPECT_LT(shown[0]->scale.y, 0.25f);
  steps(15);  // 0.25 s in all
  shown = pictures_at(pop_exclamation_t::kPriority);
  ASSERT_EQ(shown.size(), 1u);
  // 16 frames of 1/64 s add up to exactly 0.25 s, the bottom of the dip, so equality needs no
  // tolerance.
  EXPECT_EQ(shown[0]->scale.y, 0.25f * 0.95f);
  EXPECT_EQ(shown[0]->alpha, 1.0);
  steps(47);
  EXPECT_EQ(pictures_at(pop_exclamation_t::kPriority).size(), 1u);
  steps(1);  // 64 frames: 1 s
  EXPECT_TRUE(pictures_at(pop_exclamation_t::kPriority).empty());
}

}  // namespace pop_signs_test
