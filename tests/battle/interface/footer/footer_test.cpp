/*
 * Checks the gauge and text under a figure, from the numbers put in to the widgets that come out.
 * A call such as footer_gauge or set_text stores the wanted content; the widgets follow at a
 * frame(), which runs the input step that decides what may show and then draws. The rolling
 * counter moves separately, in advance(), so a test of a changing gauge needs an advance and then
 * a frame. Visibility hangs on the footer's kind, the text setting, the marker mask and the
 * process-wide holds, which live as long as the token they were given.
 */
#include "battle/interface/footer/footer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/footer/screen_point.h"
#include "core/graphic/defaults.h"
#include "footer_fixture.h"
#include "widget/font_text.h"
#include "widget/image_box.h"

namespace footer_test {

using footer_fixture::actor_t;
using footer_fixture::footer_t;
using footer_fixture::FooterFixture;
using footer_fixture::unit_id_t;
namespace kinds = plovik::Interface::footer_kind;

struct clamp_case_t {
  double value;
  double maximum;
  double percent;
};

// The value is cut to a whole number before the percentage is taken, and the percentage is cut
// again: 0.99 of 10 gives 0, not 9, and 2 of 3 gives 66. A maximum of 0 or -4 counts as 1, so 5 of
// 0 is clamped to 1 of 1, which is 100. NaN counts as 0.
TEST(FooterGauge, ValueIsClampedToTheMaximumTakenAsAtLeastOne) {
  const clamp_case_t cases[] = {
      {0, 10, 0}, {15, 10, 100}, {5, 0, 100},  {5, 10, 50},  {0.99, 10, 0},
      {1, 3, 33}, {2, 3, 66},    {7, -4, 100}, {NAN, 10, 0}, {1e300, 1e300, 100},
  };
  for (const clamp_case_t& c : cases) {
    footer_t footer(nullptr, {}, 3, nullptr);
    footer.set_gauge(c.value, c.maximum, 0);
    ASSERT_TRUE(footer.gauge);
    EXPECT_EQ(footer.gauge->counter.target, c.percent) << c.value << " of " << c.maximum;
    EXPECT_EQ(footer.gauge->counter.shown, c.percent) << "the first gauge shows its value at once";
    EXPECT_FALSE(footer.text) << "kind 3 shows no number";
  }
}

TEST(FooterGauge, NumberKindsAlsoShowTheValueAsSmallText) {
  footer_t footer(nullptr, {}, 9, nullptr);
  footer.set_gauge(37, 80, 0);
  // 37 of 80 is 46.25 percent, cut to 46 for the gauge, while the text shows the value itself.
  EXPECT_EQ(footer.gauge->counter.target, 46);
  ASSERT_TRUE(footer.text && footer.text->text);
  EXPECT_EQ(*footer.text->text, "37");
  EXPECT_TRUE(footer.text->small);
  EXPECT_EQ(footer.text->colour, kinds::kWhite);

  footer.set_gauge(0.5, 80, 1);
  EXPECT_EQ(*footer.text->text, "0");
  EXPECT_EQ(footer.text->colour, kinds::kHighlightColour);
  EXPECT_TRUE(footer.gauge->highlight);
  EXPECT_TRUE(footer.gauge->dirty);
}

TEST(FooterGauge, SameTextLeavesTheDrawerClean) {
  footer_t footer(nullptr, {}, 3, nullptr);
  footer.set_text("Slime", false, kinds::kWhite);
  // Cleared by hand so that the next calls alone decide it: an equal text must leave it false, and
  // a change of the small flag with the same words must set it.
  footer.text->dirty = false;
  footer.set_text("Slime", false, kinds::kWhite);
  EXPECT_FALSE(footer.text->dirty);
  footer.set_text("Slime", true, kinds::kWhite);
  EXPECT_TRUE(footer.text->dirty);
}

TEST(FooterGauge, ImageNumbersByKind) {
  struct image_case_t {
    int32_t kind;
    int32_t frame;
    int32_t gauge;
  };
  // In every pair the gauge image is 10 above the frame image, and highlighting adds 5 to both:
  // kind 8 goes from 1212 and 1222 to 1217 and 1227. Kinds 3 and 7 share one pair.
  const image_case_t cases[] = {{8, 1212, 1222},  {9, 1213, 1223}, {11, 1213, 1223}, {12, 1210, 1220},
                                {13, 1209, 1219}, {3, 1211, 1221}, {7, 1211, 1221}};
  for (const image_case_t& c : cases) {
    EXPECT_EQ(kinds::gauge_images(c.kind, false).frame, c.frame) << c.kind;
    EXPECT_EQ(kinds::gauge_images(c.kind, false).gauge, c.gauge) << c.kind;
    EXPECT_EQ(kinds::gauge_images(c.kind, true).frame, c.frame + 5) << c.kind;
    EXPECT_EQ(kinds::gauge_images(c.kind, true).gauge, c.gauge + 5) << c.kind;
  }
}

using counter_t = footer_t::hp_t::counter_t;

TEST(RollingCounter, ApproachesTheTargetWithoutOvershooting) {
  counter_t counter;
  counter.set(100);
  EXPECT_EQ(counter.shown, 100);
  EXPECT_FALSE(counter.moving);
  counter.set(0);
  ASSERT_TRUE(counter.moving);
  ASSERT_TRUE(counter.step(1.0 / 60));
  // The speed is the remaining distance to the power 0.75, times 15 per second. From 100 to 0 that
  // is about 31.6 * 15 / 60 = 7.9 in the first step, leaving about 92.1.
  EXPECT_NEAR(counter.shown, 100 - std::pow(100.0, 0.75) * 15 / 60, 1e-9);

  double last = counter.shown;
  int steps = 1;
  // The cap of 1000 ends the loop should the counter never settle; the check below then fails
  // instead of the test hanging.
  while (counter.moving && steps < 1000) {
    counter.step(1.0 / 60);
    ++steps;
    EXPECT_LE(counter.shown, last);
    EXPECT_GE(counter.shown, 0.0);
    last = counter.shown;
  }
  EXPECT_EQ(counter.shown, 0.0);
  EXPECT_LT(steps, 200) << "slows near the target but gets there";
}

TEST(RollingCounter, ClosesTheLastStepAndReportsOnlyIntegerChanges) {
  counter_t counter;
  counter.set(50);
  counter.set(50.5);
  EXPECT_FALSE(counter.step(1.0 / 60)) << "within one of the target it snaps; the integer stays 50";
  EXPECT_EQ(counter.shown, 50.5);
  EXPECT_FALSE(counter.moving);
  // From 50.5 the distance is 9.5, and ten seconds at that speed would cover about 800, so the
  // step has to be cut to the distance left.
  counter.set(60);
  // A long step moves the whole way but no further.
  EXPECT_TRUE(counter.step(10.0));
  EXPECT_EQ(counter.shown, 60);
}

TEST_F(FooterFixture, GaugeRollsOnlyOnFramesWithGameTime) {
  AppSettings.BtlTextVisible = 1;
  auto figure = this->figure(1, 3);
  figure->footer_gauge(100, 100, 0);
  frame();
  auto& gauge = *figure->footer->gauge;
  ASSERT_TRUE(gauge.gauge);
  EXPECT_EQ(gauge.gauge->value, 100);
  figure->footer_gauge(20, 100, 0);
  // The new target is 20, but neither a paused nor an inactive frame may move the counter. The
  // live sixtieth of a second then takes it from 100 to about 93.3, and the widget shows the whole
  // part, 93, once a frame has been drawn.
  advance(0.1, true, false);
  advance(0.1, false);
  EXPECT_EQ(gauge.counter.shown, 100);
  advance(1.0 / 60);
  EXPECT_TRUE(gauge.dirty);
  frame();
  EXPECT_EQ(gauge.gauge->value, std::floor(gauge.counter.shown));
  EXPECT_LT(gauge.gauge->value, 100);
  for (int i = 0; i < 300; ++i) advance(1.0 / 60);
  frame();
  EXPECT_EQ(gauge.gauge->value, 20);
}

struct visibility_case_t {
  int32_t kind;
  int32_t setting;
  bool hold;
  bool gauge;
  bool text;
};

TEST_F(FooterFixture, ContentFollowsTheSettingTheHoldsAndTheKind) {
  // Kind 3 needs the setting or a hold for both its gauge and its text. Kinds 7 and 12 show the
  // gauge regardless and need the setting or a hold just for the text.
  const visibility_case_t cases[] = {
      {3, 0, false, false, false}, {3, 1, false, true, true}, {3, 0, true, true, true},
      {7, 0, false, true, false},  {7, 1, false, true, true}, {12, 0, false, true, false},
  };
  unit_id_t unit = 1;
  for (const visibility_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " setting " << c.setting << " hold " << c.hold);
    AppSettings.BtlTextVisible = c.setting;
    auto token = std::make_shared<int>(0);
    if (c.hold) plovik::Interface::hold_footer_shown(token);
    auto figure = this->figure(unit++, c.kind);
    figure->footer_gauge(5, 10, 0);
    // Set on the footer directly, because the figure's footer_text would drop the gauge that this
    // test needs beside the text.
    figure->footer->set_text("Slime", false, kinds::kWhite);
    frame();
    const footer_t& footer = *figure->footer;
    EXPECT_EQ(footer.gauge->has_content(), c.gauge);
    EXPECT_EQ(footer.text->has_content(), c.text);
    if (c.text) {
      EXPECT_EQ(footer.text->widget->text.c_str(), std::string("Slime"));
    }

    // Texts go at the input step after the last reason to show them ends.
    AppSettings.BtlTextVisible = 0;
    // Dropping the token is what ends a hold; there is no call to release it. The change shows
    // after the next input step, which frame() runs first.
    token.reset();
    frame();
    EXPECT_EQ(footer.gauge->has_content(), footer.steady_gauge);
    EXPECT_FALSE(footer.text->has_content());
  }
}

TEST_F(FooterFixture, MaskBoundKindFollowsMaskBitFive) {
  AppSettings.BtlTextVisible = 1;
  auto figure = this->figure(1, 2);
  figure->footer_gauge(5, 10, 0);
  // Every bit set except bit 5 (0x20) hides a kind-2 footer even though the text setting is on;
  // bit 5 alone is enough to show it.
  body().marker_mask = 0xFFFFFFDFu;
  frame();
  EXPECT_FALSE(figure->footer->gauge->has_content());
  body().marker_mask = 0x20;
  frame();
  EXPECT_TRUE(figure->footer->gauge->has_content());
  body().marker_mask = 0;
  frame();
  EXPECT_FALSE(figure->footer->gauge->has_content());
}

TEST_F(FooterFixture, HideHoldHidesKindsTwelveAndThirteenOnly) {
  AppSettings.BtlTextVisible = 1;
  std::vector<std::shared_ptr<actor_t>> shown;
  for (const int32_t kind : {12, 13, 7, 3}) {
    shown.push_back(figure(static_cast<unit_id_t>(kind), kind));
    shown.back()->footer_gauge(5, 10, 0);
  }
  frame();
  auto token = std::make_shared<int>(0);
  plovik::Interface::hold_footer_hidden(body(), token);
  const std::vector<bool> expected_hidden = {true, true, false, false};
  // No frame() runs between taking the hold and this loop, so the hold itself must reach the
  // footers already on the screen and clear their content.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->footer->hidden, expected_hidden[i]) << i;
    EXPECT_EQ(shown[i]->footer->gauge->has_content(), !expected_hidden[i]) << "at once, " << i;
  }
  frame();
  EXPECT_FALSE(shown[0]->footer->gauge->has_content());

  // Made while the hold lives, a kind-12 footer starts hidden.
  auto late = figure(20, 12);
  late->footer_gauge(5, 10, 0);
  frame();
  EXPECT_FALSE(late->footer->gauge->has_content());

  token.reset();
  frame();
  for (const auto& one : shown) EXPECT_TRUE(one->footer->gauge->has_content());
  EXPECT_TRUE(late->footer->gauge->has_content());
}

TEST_F(FooterFixture, NumberGivesWayToAPlainTextOfTheLargerFont) {
  AppSettings.BtlTextVisible = 1;
  auto figure = this->figure(1, 9);
  figure->footer_gauge(37, 80, 0);
  frame();
  ASSERT_TRUE(figure->footer->text->widget);
  EXPECT_EQ(figure->footer->text->widget->base_height, 12);
  figure->footer_text("Slime");
  frame();
  ASSERT_TRUE(figure->footer->text->widget);
  EXPECT_EQ(figure->footer->text->widget->base_height, 15);
  EXPECT_EQ(figure->footer->text->widget->text.c_str(), std::string("Slime"));
  // Counts the drawn children, since a widget left behind would still be drawn although the footer
  // no longer points to it.
  EXPECT_EQ(figure->footer->children.entry_count(), 1u) << "the number's widget and the gauge are gone";
}

TEST_F(FooterFixture, NewMarkerKindMakesANewFooter) {
  auto figure = this->figure(1, 3);
  figure->footer_gauge(5, 10, 0);
  // Holding the old footer keeps it alive after the figure replaces it, so the pointer comparison
  // cannot be fooled by a reused address and its input can still be read.
  const auto first = figure->footer;
  figure->footer_gauge(6, 10, 0);
  EXPECT_EQ(figure->footer, first);
  figure->marker.kind = 9;
  figure->footer_gauge(6, 10, 0);
  ASSERT_NE(figure->footer, first);
  EXPECT_EQ(figure->footer->kind, 9);
  EXPECT_EQ(figure->footer->input, first->input) << "one show switch per core";
}

TEST_F(FooterFixture, TextRecordsShowTheLabelInsteadOfTheGauge) {
  auto figure = this->figure(1, 3, kTextsFlag);
  figure->footer_gauge(5, 10, 0);
  // Holds whether the figure has no footer at all or one without a gauge; either is fine for a row
  // that asks for texts.
  EXPECT_FALSE(figure->footer && figure->footer->gauge);
  figure->footer_gauge_or_text("Chest", 5, 10, 0);
  ASSERT_TRUE(figure->footer && figure->footer->text);
  EXPECT_EQ(*figure->footer->text->text, "Chest");
  EXPECT_FALSE(figure->footer->text->small);
  EXPECT_FALSE(figure->footer->gauge);

  auto plain = this->figure(2, 3);
  plain->footer_text("Slime");
  plain->footer_gauge_or_text("Slime", 5, 10, 1);
  ASSERT_TRUE(plain->footer->gauge);
  EXPECT_TRUE(plain->footer->gauge->highlight);
  plain->footer_text("Slime");
  EXPECT_FALSE(plain->footer->gauge) << "a plain text drops the gauge";
}

TEST_F(FooterFixture, PlacedUnderTheFeetAndClearedWithoutAFigure) {
  AppSettings.BtlTextVisible = 1;
  auto steady = figure(1, 7);
  auto other = figure(2, 3);
  steady->puppet->body->fade = 0.25f;
  for (const auto& one : {steady, other}) one->footer_gauge(5, 10, 0);
  frame();
  const footer_t& a = *steady->footer;
  EXPECT_EQ(a.priority, kinds::kFooterPriority);
  EXPECT_GT(a.depth, 0.0f);
  EXPECT_LT(a.depth, 1.0f);
  EXPECT_DOUBLE_EQ(a.alpha, 0.25);
  // Both stand at the origin: a steady gauge hangs 14 pixels lower.
  const double scale = plovik::Interface::screen_point::scene_scale();
  // Kind 7 is the steady one and kind 3 is not. Screen y grows downwards, so the steady footer has
  // the larger _42, by 14 pixels divided by the scene scale.
  EXPECT_NEAR(a.matrix->_42 - other->footer->matrix->_42, 14.0 / scale, 1e-4);
  EXPECT_EQ(a.matrix->_41, other->footer->matrix->_41);
  // Placed again on a second frame, each in its own bone: the program's
  // shared identity, which every unplaced group draws with, stays identity.
  frame();
  EXPECT_NE(a.matrix, other->footer->matrix);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(0, std::memcmp(plovik::graphic::identity_matrix().get(), &identity, sizeof identity));

  const auto orphan = other->footer;
  // The footer outlives its figure here: the map, the screen's actors and the local pointer are
  // the figure's owners, and the footer must notice that it is gone and clear itself when drawn.
  figures.erase(2);
  body().actors.erase(2);
  other.reset();
  draw(*orphan);
  EXPECT_FALSE(orphan->gauge->has_content());
}

TEST_F(FooterFixture, OneShowSwitchPerCoreBusyWhileAHoldLives) {
  AppSettings.BtlTextVisible = 0;
  auto one = footer_t::input_t::of_core(&harness.core());
  EXPECT_EQ(footer_t::input_t::of_core(&harness.core()), one);
  plovik::inputter::state_t state;
  one->input(state);
  EXPECT_FALSE(one->busy);
  auto token = std::make_shared<int>(0);
  auto dead = std::make_shared<int>(0);
  plovik::Interface::hold_footer_shown(token);
  plovik::Interface::hold_footer_shown(dead);
  // The list now has a live hold followed by an expired one. The input step must still find the
  // live one, whatever it does with the expired entry.
  dead.reset();
  one->input(state);
  EXPECT_TRUE(one->busy) << "an expired entry after a live one";
  token.reset();
  one->input(state);
  EXPECT_FALSE(one->busy);
  AppSettings.BtlTextVisible = 1;
  one->input(state);
  EXPECT_TRUE(one->busy);
}

}  // namespace footer_test
