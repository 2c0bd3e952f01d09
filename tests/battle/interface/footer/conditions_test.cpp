/*
 * Checks how condition icons cycle, react to a new list and follow a figure on screen. The first
 * tests build a node without a figure through icons() and step it by hand with frame_of(), reading
 * current and timer in between; the first advance picks the icon, and until then current is 0. The
 * later tests go through a figure's set_conditions on the fixture's screen, where the core can do
 * the advancing and draw() places the icons.
 */
#include "battle/interface/footer/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "footer_fixture.h"

namespace conditions_test {

using footer_fixture::conditions_t;
using footer_fixture::FooterFixture;

plovik::inputter::state_t frame_of(double seconds, bool running = true, bool with_time = true) {
  plovik::inputter::state_t state;
  state.elapsed = seconds;
  // A paused frame is still running but has a step of 0; an inactive one has running false as
  // well. Both keep the full length in elapsed, so a node that counted elapsed would fail the
  // pause test.
  state.step = running && with_time ? seconds : 0;
  state.running = state.active = running;
  return state;
}

std::shared_ptr<conditions_t> icons(std::vector<int32_t> ids) {
  return conditions_t::make(nullptr, {}, std::move(ids));
}

// Advances by each step in turn and notes the icon shown after each.
std::vector<int32_t> shown_after(conditions_t& node, const std::vector<double>& steps) {
  std::vector<int32_t> shown;
  for (const double seconds : steps) {
    node.advance(frame_of(seconds));
    shown.push_back(node.current);
  }
  return shown;
}

TEST(ConditionIcons, CycleThroughSortedIdsEveryHalfSecond) {
  auto node = icons({5, 3, 5});
  EXPECT_EQ(node->ids, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(node->current, 0);
  // The first advance picks 3 and sets the timer to 0.5 without using up its own 0.25. The next
  // two steps bring it to 0, which shows 5; the 0.5 step wraps round to 3, and the last two lead
  // to 5 again.
  EXPECT_EQ(shown_after(*node, {0.25, 0.25, 0.25, 0.5, 0.25, 0.25}),
            (std::vector<int32_t>{3, 3, 5, 3, 3, 5}));
  ASSERT_TRUE(node->icon);
  EXPECT_EQ(node->children.entry_count(), 1u);
}

TEST(ConditionIcons, SingleConditionNeverSwitches) {
  auto node = icons({4});
  node->advance(frame_of(0.1));
  ASSERT_EQ(node->current, 4);
  const auto first_icon = node->icon;
  // The infinite timer keeps a lone icon from running out, so even a 100 second step leaves the
  // same icon object in place.
  EXPECT_EQ(node->timer, std::numeric_limits<double>::infinity());
  node->advance(frame_of(100.0));
  EXPECT_EQ(node->current, 4);
  EXPECT_EQ(node->icon, first_icon);
}

TEST(ConditionIcons, PausedAndInactiveFramesDoNotCount) {
  auto node = icons({3, 5});
  node->advance(frame_of(0.1));
  ASSERT_EQ(node->current, 3);
  node->advance(frame_of(1.0, true, false));
  node->advance(frame_of(1.0, false));
  EXPECT_EQ(node->current, 3);
  EXPECT_DOUBLE_EQ(node->timer, 0.5);
}

TEST(ConditionIcons, UpdateKeepsTheShownIconWhileItStaysListed) {
  auto node = icons({3, 5});
  EXPECT_EQ(shown_after(*node, {0.1, 0.5, 0.2}), (std::vector<int32_t>{3, 5, 5}));
  const auto icon = node->icon;
  node->update({7, 5});
  EXPECT_EQ(node->current, 5);
  EXPECT_EQ(node->icon, icon);
  // The switch to 5 set the timer to 0.5 and the 0.2 step left 0.3. The update must not restart
  // it, so 0.3 more seconds bring up 7.
  EXPECT_NEAR(node->timer, 0.3, 1e-12);
  EXPECT_EQ(shown_after(*node, {0.3}), (std::vector<int32_t>{7}));
}

TEST(ConditionIcons, UpdateWithoutTheShownIconSwitchesAtOnce) {
  auto node = icons({3, 5});
  shown_after(*node, {0.1, 0.5});
  ASSERT_EQ(node->current, 5);
  node->update({7});
  EXPECT_EQ(node->current, 7);
  EXPECT_EQ(node->timer, std::numeric_limits<double>::infinity());
}

TEST(ConditionIcons, UpdateOfASingleIconPicksAgain) {
  // A single icon does not cycle, so a new list picks its next icon at once
  // even when the shown one stays listed.
  auto node = icons({5});
  node->advance(frame_of(0.1));
  node->update({5, 9});
  EXPECT_EQ(node->current, 9);
  EXPECT_DOUBLE_EQ(node->timer, 0.5);
}

using ConditionsOnFigures = FooterFixture;

TEST_F(ConditionsOnFigures, EmptyListDropsTheIconsAndTheCoreAdvancesThem) {
  auto figure = this->figure(7, 3);
  figure->set_conditions({9, 2}, {});
  ASSERT_TRUE(figure->conditions);
  const auto made = figure->conditions;
  advance(0.1);
  EXPECT_EQ(made->current, 2);
  figure->set_conditions({2, 9, 11}, {});
  EXPECT_EQ(figure->conditions, made);
  figure->set_conditions({}, {});
  EXPECT_FALSE(figure->conditions);
}

TEST_F(ConditionsOnFigures, AuraRequestsKeepTheStrongestOfEachKind) {
  auto figure = this->figure(7, 3);
  // Kind 1 keeps the larger of 0.5 and 2, kind 6 is raised from -3 to 0, and kind 9 gets no entry.
  // The second call replaces the old strengths instead of merging with them.
  figure->set_conditions({1}, {{1, 0.5f}, {1, 2.0f}, {5, 1.0f}, {6, -3.0f}, {9, 1.0f}});
  EXPECT_EQ(figure->aura_strengths, (std::map<int32_t, float>{{1, 2.0f}, {5, 1.0f}, {6, 0.0f}}));
  figure->set_conditions({1}, {{5, 1.0f}});
  EXPECT_EQ(figure->aura_strengths, (std::map<int32_t, float>{{5, 1.0f}}));
}

TEST_F(ConditionsOnFigures, IconGroupFollowsTheFigureOnScreen) {
  auto near = figure(1, 3);
  auto far = figure(2, 3);
  far->puppet->body->position = D3DXVECTOR3(0, 0, 50);
  near->puppet->body->fade = 0.5f;
  for (const auto& one : {near, far}) {
    one->set_conditions({3}, {});
    one->conditions->advance(frame_of(0.1));
    draw(*one->conditions);
  }
  const conditions_t& a = *near->conditions;
  EXPECT_EQ(a.priority, plovik::Interface::footer_kind::kConditionsPriority);
  EXPECT_GT(a.depth, 0.0f);
  EXPECT_LT(a.depth, 1.0f);
  EXPECT_DOUBLE_EQ(a.alpha, 0.5);
  // Drawn at the projected head, shrinking with distance; a farther figure
  // is drawn behind (a greater depth first).
  EXPECT_GT(a.matrix->_11, 0.0f);
  EXPECT_EQ(a.matrix->_11, a.matrix->_22);
  EXPECT_LT(far->conditions->matrix->_11, a.matrix->_11);
  EXPECT_GT(far->conditions->depth, a.depth);
  EXPECT_LT(a.matrix->_42, 360.0f);
  EXPECT_GT(a.matrix->_41, 640.0f);

  // Behind the camera, or without its figure, the icons fade out.
  near->puppet->body->position = D3DXVECTOR3(0, 0, -80);
  draw(*near->conditions);
  EXPECT_EQ(near->conditions->alpha, 0.0);
  const auto orphan = far->conditions;
  // The fixture's map, the screen's actors and the local pointer all own the figure, so all three
  // must let go before the icons are without one.
  figures.erase(2);
  body().actors.erase(2);
  far.reset();
  draw(*orphan);
  EXPECT_EQ(orphan->alpha, 0.0);
}

}  // namespace conditions_test
