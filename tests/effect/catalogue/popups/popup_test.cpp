// The number pop-ups: the digit split and layout along the camera's right
// axis, the sheet's cells, the size by distance and emphasis, the miss and
// level-up labels with their echoes, and the ids the factory builds.
#include "effect/catalogue/popups/popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "popup_fixture.h"

namespace popup_test_cases {

using efEffect::CPopup;
using test_support::traced_item_t;

// Adds nothing of its own, so mount_plain_sheet() keeps its default of true and the digit sheet is
// mounted beside the two label pictures before each test.
class Popup : public popup_test::popup_fixture_t {};

// The items the manager of pass 8 holds.
int items_in_pass_eight() {
  // The entry may be null, which counts as no items. Otherwise the slots in use are all slots less
  // the free ones, so the count follows items that end as well as items that start.
  const CVertexMgr* manager = vertex_mgr_table[8];
  return manager ? static_cast<int>(manager->slots.size() - manager->free_slots.size()) : 0;
}

// One number with the sheet row it is asked for and the digits expected. The string reads left to
// right, while CPopup stores the ones first, so the tests index it from its end.
struct number_case_t {
  int32_t value;
  int32_t row;
  const char* shown;  // most significant digit first
};

// The cases cover zero, which still shows one digit, the sign, which is dropped, and both ends of
// the range. The smallest int32_t has no positive counterpart in its own type, so its magnitude
// 2147483648 has to be formed unsigned. The rows 0 to 4 are all used at least once.
const number_case_t kNumbers[] = {
    {0, 0, "0"},
    {7, 1, "7"},
    {42, 2, "42"},
    {-5, 3, "5"},
    {2147483647, 4, "2147483647"},
    {std::numeric_limits<int32_t>::min(), 1, "2147483648"},
};

// Each case goes from the fields the constructor fills to the items a single frame makes from
// them. The digit order is the same in both: index 0 is the ones, the rightmost on screen.
TEST_F(Popup, ANumberSplitsIntoItsDigitsCentredOnThePositionInItsSheetRow) {
  const D3DXVECTOR3 p(1, 2, 3);
  for (const number_case_t& c : kNumbers) {
    SCOPED_TRACE(c.value);
    // The digit fields have to be read before fire(), because the pop-up ends in that very frame.
    // Afterwards the pointer serves only to ask whether it is still live.
    auto* popup = new CPopup(p, c.value, c.row, false);
    const std::string shown = c.shown;
    const auto n = static_cast<uint32_t>(shown.size());
    ASSERT_EQ(popup->digit_count, n);
    // Places beyond the number's length must hold −1, since 0 is a digit that would be drawn. For
    // 42 the array reads 2, 4, −1 and so on up to kPopupMaxDigits.
    for (uint32_t i = 0; i < efEffect::kPopupMaxDigits; ++i)
      EXPECT_EQ(popup->digits[i], i < n ? shown[n - 1 - i] - '0' : -1) << i;

    // Camera 10 units away along +z: scale 1, right direction +x.
    const std::vector<traced_item_t> items = fire();
    // fire() has run the pop-up's one update: it handed its digits over as separate items and
    // left, so everything below is read from the trace.
    EXPECT_FALSE(live(popup));
    ASSERT_EQ(items.size(), n);
    for (uint32_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const traced_item_t& item = items[i];
      const int d = shown[n - 1 - i] - '0';
      EXPECT_EQ(picture(item), "bt_number");
      EXPECT_EQ(item.pass, 8);
      EXPECT_EQ(item.lifetime, 0.7);
      EXPECT_EQ(item.params.colour, 0xFFFFFFFFu);
      // The run is centred: digit i sits ((n − 1) / 2 − i) × 1.12 to the right.
      EXPECT_NEAR(item.params.position[0],
                  p.x + (static_cast<float>(n - 1) / 2 - static_cast<float>(i)) * 1.12f, 1e-5);
      EXPECT_EQ(item.params.position[1], p.y);
      EXPECT_EQ(item.params.position[2], p.z);
      // At scale 1 this gives 0.7812 by 0.9765. These are half extents, so a digit is about 1.56
      // wide and overlaps its neighbour, whose centre is only 1.12 away.
      EXPECT_FLOAT_EQ(item.params.size[0], 0.84f * 0.93f);
      EXPECT_FLOAT_EQ(item.params.size[1], 1.05f * 0.93f);
      // The cut stays one pixel inside the 32-pixel column on both sides. Digit 4 runs from
      // 129/320 to 159/320, where its whole column would be 128 to 160.
      EXPECT_FLOAT_EQ(item.params.uv[0], (32.0f * d + 1) / 320);
      EXPECT_FLOAT_EQ(item.params.uv[2], (32.0f * d + 31) / 320);
      EXPECT_FLOAT_EQ(item.params.uv[1], (40.0f * c.row + 1) / 192);
      // Row 4 starts at pixel 160 and a full row of 40 would end at 200, past the sheet's height
      // of 192. Its lower edge is therefore held at 1, where the formula would give 199/192.
      EXPECT_FLOAT_EQ(item.params.uv[3], c.row == 4 ? 1.0f : (40.0f * c.row + 39) / 192);
      // Plain style: rises 1.5 √t, opaque until three quarters of its life.
      EXPECT_EQ(item.position.func, TweenVec3Rate);
      EXPECT_EQ(item.position.ease, EaseSqrt);
      EXPECT_EQ(item.position.a[1], 1.5f);
      EXPECT_TRUE(item.size.empty());
      EXPECT_EQ(item.opacity.func, TweenEnvelope);
      EXPECT_EQ(item.opacity.a[0], 0.0f);
      EXPECT_EQ(item.opacity.b[0], 0.75f);
    }
  }
}

TEST_F(Popup, FartherThanFortyUnitsTheSizeGrowsWithTheDistanceAndEmphasisPunchesIn) {
  // The camera distance sets one factor for the digit size, the spacing and the rise: 80 / 40 = 2.
  look_from(80);  // twice 40: scale 2
  new CPopup(D3DXVECTOR3(0, 0, 0), 42, 0, false);
  const std::vector<traced_item_t> plain = fire();
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_FLOAT_EQ(plain[0].params.size[0], 2 * 0.84f * 0.93f);
  // For two digits the ones sit (1/2 − 0) × 1.12 = 0.56 to the right, and the scale of 2 makes
  // that 1.12. Size and spacing must grow together or the run would close up or spread.
  EXPECT_NEAR(plain[0].params.position[0], 2 * 0.56f, 1e-5);  // ones to the right
  EXPECT_NEAR(plain[1].params.position[0], -2 * 0.56f, 1e-5);
  // The plain rise of 1.5 is scaled as well: 1.5 × 2 = 3.
  EXPECT_EQ(plain[0].position.a[1], 3.0f);

  // The pop-up stands one unit up so that the lift is seen to be added to its own height: 1 + 0.75
  // × 3 = 3.25.
  new CPopup(D3DXVECTOR3(0, 1, 0), 42, 0, true);  // scale 1.5 × 2
  const std::vector<traced_item_t> punched = fire();
  ASSERT_EQ(punched.size(), 2u);
  const float s = 3.0f;
  for (const traced_item_t& item : punched) {
    // Raised by 0.75 s, still, from three times the size down to it.
    EXPECT_FLOAT_EQ(item.params.position[1], 1 + 0.75f * s);
    EXPECT_TRUE(item.position.empty());
    // The item starts at three times its final size and the tween's end value brings it down. With
    // s = 3 the half width goes from about 7.03 to 2.34.
    EXPECT_FLOAT_EQ(item.params.size[0], 3 * 0.84f * 0.93f * s);
    EXPECT_FLOAT_EQ(item.params.size[1], 3 * 1.05f * 0.93f * s);
    EXPECT_EQ(item.size.func, TweenVec2);
    EXPECT_EQ(item.size.ease, efEffect::EasePopupPunch);
    EXPECT_FLOAT_EQ(item.size.a[0], 0.84f * 0.93f * s);
    EXPECT_FLOAT_EQ(item.size.a[1], 1.05f * 0.93f * s);
    // The punched digits fade in over the first fifth of their life, where the plain ones use 0
    // here and are opaque from the start. Both begin to fade out at 0.75.
    EXPECT_EQ(item.opacity.a[0], 0.2f);
    EXPECT_EQ(item.opacity.b[0], 0.75f);
  }
  EXPECT_NEAR(punched[0].params.position[0], 0.56f * s, 1e-5);

  // Nearer than 40 units, or at no real distance, the size stays.
  EXPECT_EQ(efEffect::PopupScale(false, 20.0f), 1.0f);
  EXPECT_EQ(efEffect::PopupScale(true, 40.0f), 1.5f);
  EXPECT_EQ(efEffect::PopupScale(false, std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(efEffect::PopupScale(false, std::numeric_limits<float>::infinity()), 1.0f);
}

// The right axis is the view direction turned a quarter in the ground plane, (z, 0, −x), brought
// to length 1. Its y is exactly 0, so the run stays level however the camera tilts.
TEST_F(Popup, TheRowFollowsTheCameraRightAndTakesTheXAxisLookingStraightDown) {
  struct case_t {
    D3DXVECTOR3 direction, right;
  };
  const float h = std::sqrt(0.5f);
  // The tilted direction (0, −0.8, 0.6) leaves only 0.6 in the ground plane and must still give a
  // full unit. Straight up or down leaves nothing to normalise, and NaN nothing usable, so all
  // three fall back to +x.
  const case_t cases[] = {
      {{0, 0, 1}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, -1}},
      {{0, 0, -1}, {-1, 0, 0}},
      {{-1, 0, 0}, {0, 0, 1}},
      {{h, 0, h}, {h, 0, -h}},
      {{0, -0.8f, 0.6f}, {1, 0, 0}},
      {{0, -1, 0}, {1, 0, 0}},
      {{0, 1, 0}, {1, 0, 0}},
      {{std::numeric_limits<float>::quiet_NaN(), 0, 1}, {1, 0, 0}},
  };
  for (const case_t& c : cases) {
    const D3DXVECTOR3 r = efEffect::PopupRight(c.direction);
    SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y << ", " << c.direction.z);
    EXPECT_NEAR(r.x, c.right.x, 1e-6);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_NEAR(r.z, c.right.z, 1e-6);
  }

  // Looking along +x the tens stand on +z, the ones on −z.
  look(D3DXVECTOR3(-10, 0, 0), D3DXVECTOR3(0, 0, 0));
  new CPopup(D3DXVECTOR3(0, 0, 0), 42, 0, false);
  std::vector<traced_item_t> items = fire();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NEAR(items[0].params.position[2], -0.56f, 1e-5);
  EXPECT_NEAR(items[1].params.position[2], 0.56f, 1e-5);
  EXPECT_NEAR(items[0].params.position[0], 0.0f, 1e-5);

  // From straight above the run lies along x.
  D3D_SetLookAt(D3DXVECTOR3(0, 30, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
  D3D_UpdateViewMatrices();
  new CPopup(D3DXVECTOR3(0, 0, 0), 42, 0, false);
  items = fire();
  ASSERT_EQ(items.size(), 2u);
  // Normalising a direction without any horizontal part would divide by zero, and the NaN would
  // reach the positions. Checking for finite values names that failure plainly.
  for (const traced_item_t& item : items)
    for (const float v : item.params.position) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(items[0].params.position[0], 0.56f, 1e-5);
  EXPECT_NEAR(items[1].params.position[0], -0.56f, 1e-5);
  EXPECT_EQ(items[0].params.position[2], 0.0f);
}

// A label is a picture twice as wide as high, followed by fainter, larger copies of itself. The
// items come in a fixed order, the label first and then its echoes by start time.
TEST_F(Popup, LabelsHopAndGrowWithOneEchoForAMissAndTwoForALevelUp) {
  struct case_t {
    float distance;
    int32_t kind;
    const char* texture;
    float width;
    size_t echoes;
  };
  const case_t cases[] = {
      {40, efEffect::kPopupMiss, "bt_miss", 3.5f, 1},
      {48, efEffect::kPopupLevelUp, "B_lvup", 3.15f, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.texture);
    look_from(c.distance);
    const D3DXVECTOR3 p(2, 1, 0);
    auto* popup = new CPopup(p, c.kind);
    const std::vector<traced_item_t> items = fire();
    EXPECT_FALSE(live(popup));
    ASSERT_EQ(items.size(), 1 + c.echoes);
    // The second case stands at 48 units so that the scale is not 1: 48 / 40 = 1.2 makes the lift
    // 3.6.
    const float w = c.width, lift = 3 * efEffect::PopupScale(false, c.distance);
    const traced_item_t& label = items[0];
    EXPECT_EQ(picture(label), c.texture);
    EXPECT_EQ(label.pass, 8);
    EXPECT_EQ(label.lifetime, 1.2);
    EXPECT_EQ(label.params.position[1], p.y);
    // The label starts at half its final size: a miss grows from 1.75 by 0.875 to 3.5 by 1.75.
    EXPECT_FLOAT_EQ(label.params.size[0], w / 2);
    EXPECT_FLOAT_EQ(label.params.size[1], w / 4);
    EXPECT_EQ(label.params.uv[0], 0.0f);
    EXPECT_EQ(label.params.uv[3], 1.0f);
    EXPECT_EQ(label.position.func, TweenVec3Rate);
    EXPECT_EQ(label.position.ease, efEffect::EasePopupHop);
    EXPECT_FLOAT_EQ(label.position.a[1], lift);
    EXPECT_EQ(label.size.ease, efEffect::EasePopupGrow);
    EXPECT_FLOAT_EQ(label.size.a[0], w);
    EXPECT_FLOAT_EQ(label.size.a[1], w / 2);
    EXPECT_EQ(label.opacity.b[0], 0.8f);
    for (size_t i = 0; i < c.echoes; ++i) {
      SCOPED_TRACE(i);
      const traced_item_t& echo = items[1 + i];
      EXPECT_EQ(picture(echo), c.texture);
      EXPECT_EQ(echo.lifetime, 0.5);
      // The echoes start 0.1 s apart, at 0.36 s for the first and 0.46 s for the second that only
      // the level-up has.
      EXPECT_DOUBLE_EQ(echo.start_delay, 0.36 + 0.1 * static_cast<double>(i));
      EXPECT_EQ(echo.params.colour, 0x28FFFFFFu);
      // Half the lift is the height at which the hop curve comes to rest, so the echoes spread
      // from there. For the level-up that is 1 + 3.6 / 2 = 2.8.
      EXPECT_FLOAT_EQ(echo.params.position[1], p.y + lift / 2);
      EXPECT_FLOAT_EQ(echo.params.size[0], w);
      EXPECT_EQ(echo.size.ease, EaseSqrt);
      EXPECT_FLOAT_EQ(echo.size.a[0], 2 * w);
      EXPECT_FLOAT_EQ(echo.size.a[1], w);
      EXPECT_EQ(echo.opacity.b[0], 0.5f);
    }
  }
  // Another kind shows nothing and still ends.
  auto* stray = new CPopup(D3DXVECTOR3(0, 0, 0), 7);
  EXPECT_TRUE(fire().empty());
  EXPECT_FALSE(live(stray));
}

// The hop climbs to 1 at 0.15, drops to one half at 0.3, makes a smaller hop to 0.75 at 0.4 and
// rests at one half from 0.5 on. The sample at 3.0 shows that it holds there for inputs past its
// last milestone.
TEST_F(Popup, TheCurvesHopGrowAndPunchThroughTheirMilestones) {
  struct case_t {
    EaseFunc ease;
    double x;
    float value;
  };
  const case_t cases[] = {
      {efEffect::EasePopupHop, 0.0, 0.0f},    {efEffect::EasePopupHop, 0.15, 1.0f},
      {efEffect::EasePopupHop, 0.3, 0.5f},    {efEffect::EasePopupHop, 0.4, 0.75f},
      {efEffect::EasePopupHop, 0.5, 0.5f},    {efEffect::EasePopupHop, 3.0, 0.5f},
      {efEffect::EasePopupGrow, 0.15, 0.5f},  {efEffect::EasePopupGrow, 0.3, 1.0f},
      {efEffect::EasePopupPunch, 0.1, 0.25f}, {efEffect::EasePopupPunch, 0.2, 1.0f},
  };
  for (const case_t& c : cases) EXPECT_NEAR(c.ease(c.x), c.value, 1e-6) << c.x;
  // Past the top the first hop falls toward one half, not back to 0.
  EXPECT_GT(efEffect::EasePopupHop(0.29), 0.5f);
}

// The amount travels as an integer in parameter2 and the emphasis in parameter3. The id alone
// chooses the kind, and two pairs of ids share one: 684 with 686, and 685 with 689.
TEST_F(Popup, TheFactoryBuildsEachIdWithTheRequestsAmountAndEmphasis) {
  for (int32_t id = 682; id <= 690; ++id) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.position[1] = 4;
  request.size = 99;  // not used
  request.parameter2 = effect_word_t::of_int(-1234);
  struct case_t {
    int32_t id;
    int32_t kind;
  };
  const case_t cases[] = {{682, 10}, {683, 11}, {684, 0}, {686, 0}, {687, 1},
                          {688, 2},  {685, 3},  {689, 3}, {690, 4}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.id);
    const auto made = create<CPopup>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->kind, c.kind);
    EXPECT_EQ(made[0]->position, D3DXVECTOR3(0, 4, 0));
    EXPECT_FALSE(made[0]->emphasis);
    // Kinds below 10 are at once the sheet row. The two label kinds split no number, so their
    // digit fields are left unchecked.
    if (c.kind < 10) {
      EXPECT_EQ(made[0]->row, c.kind);
      EXPECT_EQ(made[0]->magnitude, 1234u);
      EXPECT_EQ(made[0]->digit_count, 4u);
    }
    // The frame ends this pop-up, so the next id is counted from an empty table.
    fire();
    EXPECT_TRUE(in_table<CPopup>().empty());
  }
  request.parameter3 = effect_word_t::of_int(1);
  const auto emphasised = create<CPopup>(request, 690);
  ASSERT_EQ(emphasised.size(), 1u);
  EXPECT_TRUE(emphasised[0]->emphasis);
}

TEST_F(Popup, ThePopupLeavesTheTableAtOnceWhileItsDigitsLiveOnInPassEight) {
  // The recorder is set up before the pop-up is made, so a sound from its constructor would be
  // caught as well as one from a later frame.
  effect_test::sound_recorder_t sounds;
  auto* popup = SpawnNumberPopupRow<1>(D3DXVECTOR3(0, 0, 0), 250, false);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(effect_table.live_count(16), 1);
  frames.step(0.0);
  EXPECT_FALSE(live(popup));
  EXPECT_EQ(effect_table.live_count(16), 0);
  EXPECT_EQ(items_in_pass_eight(), 3);
  frames.run(6, 0.1);  // 0.6 s: still showing
  EXPECT_EQ(items_in_pass_eight(), 3);
  // After seven steps the sum lies at 0.7 s give or take rounding. The eighth step, at 0.8 s,
  // makes the end certain.
  frames.run(2, 0.1);  // past 0.7 s
  EXPECT_EQ(items_in_pass_eight(), 0);
  EXPECT_TRUE(sounds.names().empty());
}

}  // namespace popup_test_cases
