/*
 * Checks the camp's status panel through the texts, positions and frame it builds from made-up
 * tables, texts and the values held in io. SetUp fills those sources, make starts a camp system
 * and builds a viewer on it, and a test then calls refresh, compare or advance and reads back
 * header_widgets and stat_widgets. Values in io may change after make, since refresh and compare
 * ask for them anew. Expected texts are listed in widget order as x, y, alignment and text, with
 * -1 for left and 1 for right.
 */
#include "camp/viewers/status_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/camp_services.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "widget/frame_box.h"

namespace camp_test {
namespace status_viewer_test {

using data_test::fld0;
using data_test::record_t;
using plovik::camp::status_display_t;
using plovik::camp::status_viewer_t;

constexpr int32_t kHero = 1;     // bare-handed flags 0x06: bit 1 wins
constexpr int32_t kPlain = 2;    // no bare-handed flag bits
constexpr int32_t kFighter = 3;  // flags 0x1F: bit 0 wins over the others
// Has a name text but no btUnit row; it serves as the passive unit.
constexpr int32_t kSpirit = 5;

record_t unit(int32_t id, uint8_t bare_flags) {
  using L = plovik::data::unit_layout;
  return record_t(L{}, id).set(L::bare_weapon_flags, bare_flags);
}
record_t image(int32_t id, int32_t value) {
  return record_t(plovik::data::image_layout{}, id).set(plovik::data::image_layout::value, value);
}
record_t difficulty(int32_t id, const char* name, uint8_t flags) {
  using L = plovik::data::difficulty_layout;
  return record_t(L{}, id).set(L::name, name).set(L::flag_byte, flags);
}

class StatusViewerTest : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    // The image values come out as icon numbers: 21 under 0x21000021 shows as "bare21" in an empty
    // weapon slot, and 30 and 40 appear in the two slots after it.
    mount_tables({{"btUnit", fld0({unit(kHero, 0x06), unit(kPlain, 0), unit(kFighter, 0x1F)})},
                  {"btImage", fld0({image(0x21000020, 20), image(0x21000021, 21), image(0x21000030, 30),
                                    image(0x21000040, 40), image(0x21100001, 7)})},
                  {"btDifficulty",
                   fld0({difficulty(0, "", 0), difficulty(1, "Easy", 0), difficulty(2, "Hard", 0x08)})}});
    // Unit names sit under 1, keyed by unit id, and the other texts under 0. kPlain has no name
    // here.
    set_texts({{{0, 20}, "->"},
               {{0, 31}, "??"},
               {{0, 145}, "someone"},
               {{0, 146}, "bare%d"},
               {{0, 185}, "Passive"},
               {{0, 320}, "[%d]%s"},
               {{0, 321}, "Lv"},
               {{0, 322}, "(best %d)"},
               {{0, 323}, "next %d"},
               {{0, 327}, "ATK"},
               {{0, 328}, "DEF"},
               {{0, 329}, "SPD"},
               {{0, 330}, "LUK"},
               {{1, kHero}, "Hero"},
               {{1, kSpirit}, "Spirit"}});
    io->level = {kHero, 5, 9, 0, 120, 0, true};
    io->plain.stats = {10, 20, 30, 40};
    io->plain.weapon = "Sword";
  }

  // The system has to run before the viewer is built, because the viewer's constructor takes it.
  // Passing false for from_script gives the camp inside a battle, where the best level is hidden.
  std::shared_ptr<status_viewer_t> make(bool from_script = true) {
    system = start(false, from_script);
    EXPECT_NE(system, nullptr);
    return plovik::pre_shared::make_pre_shared<status_viewer_t>(*system);
  }

  // The stat block when nothing is compared: labels at x 0, values ending at x 110, rows 24 pixels
  // apart from y 94. A compared stat adds an arrow and a new value to its row.
  static std::vector<shown_text_t> stat_rows(int32_t atk, int32_t def, int32_t spd, int32_t luk) {
    return {{0, 94, -1, "ATK"},  {110, 94, 1, std::to_string(atk)},
            {0, 118, -1, "DEF"}, {110, 118, 1, std::to_string(def)},
            {0, 142, -1, "SPD"}, {110, 142, 1, std::to_string(spd)},
            {0, 166, -1, "LUK"}, {110, 166, 1, std::to_string(luk)}};
  }

  plovik::camp::system_t* system = nullptr;
};

TEST_F(StatusViewerTest, ShowsThePlayerWithLevelStatsAndEquipment) {
  auto viewer = make();
  EXPECT_EQ(viewer->party_states, (std::vector<int32_t>{7, 8}));
  viewer->refresh();

  const std::vector<shown_text_t> header = {{0, 10, -1, "[7]Hero"},
                                            {0, 34, -1, "Lv"},
                                            {110, 34, 1, "5"},
                                            {110, 34, -1, "(best 9)"},
                                            {290, 58, 1, "next 120"}};
  EXPECT_EQ(texts_of(viewer->header_widgets), header);

  std::vector<shown_text_t> stats = stat_rows(10, 20, 30, 40);
  stats.push_back({0, 202, -1, "Sword"});
  stats.push_back({0, 226, -1, "bare30"});
  stats.push_back({0, 250, -1, "bare40"});
  EXPECT_EQ(texts_of(viewer->stat_widgets), stats);
  // The cast to a reference throws std::bad_cast for a widget of another type, so the loop also
  // proves that the stat block holds only font texts.
  for (const auto& node : viewer->stat_widgets) {
    auto& text = dynamic_cast<plovik::widget::font_text_t&>(*node);
    EXPECT_EQ(text.color, 0xFFFFFFFFu);
    EXPECT_EQ(text.edge_type, plovik::widget::kEdgeOutline);
  }

  auto frame = std::dynamic_pointer_cast<plovik::widget::frame_box_t>(viewer->kept[1]);
  ASSERT_TRUE(frame);
  // The last line (250) and its 24-pixel row stand inside, 10 pixels above
  // the bottom as the first line stands below the top.
  EXPECT_EQ(frame->rect, (plovik::widget::rect_t{0, 0, 290, 284}));
  EXPECT_EQ((*viewer->group->matrix)(3, 0), 926.0f);
  EXPECT_EQ((*viewer->group->matrix)(3, 1), 205.0f);
}

TEST_F(StatusViewerTest, TheEmptyWeaponSlotShowsTheIconOfTheUnitsBareHands) {
  struct case_t {
    int32_t player;
    const char* weapon_line;
  };
  // The lowest set bit picks the icon: 0x06 has bits 1 and 2 and gives 21, 0x1F has bits 0 to 4
  // and gives 20. A unit without flags and a player without a btUnit row (99) both end at 0.
  const case_t cases[] = {{kHero, "bare21"}, {kFighter, "bare20"}, {kPlain, "bare0"}, {99, "bare0"}};
  auto viewer = make();
  io->plain.weapon = "";
  for (const case_t& c : cases) {
    io->player = c.player;
    viewer->refresh();
    // Texts 0 to 7 are the four stats, so 8 is the weapon line.
    EXPECT_EQ(texts_of(viewer->stat_widgets).at(8).text, c.weapon_line) << "player " << c.player;
  }
}

TEST_F(StatusViewerTest, DifficultyNamesThePanelAndDecidesOnTheBestLevel) {
  struct case_t {
    int32_t difficulty;
    int32_t best_level;
    bool from_script;
    const char* name;       // right-aligned at 290, or none
    const char* best_line;  // or none
  };
  // The level stays 5 throughout. Difficulty 2 carries flag 0x08, so a best of 5 is dropped as
  // equal; a best of 0 differs from 5 and is left out all the same.
  const case_t cases[] = {
      {0, 9, true, nullptr, "(best 9)"},  // no name for difficulty 0
      {1, 9, true, "Easy", "(best 9)"},
      {1, 5, true, "Easy", "(best 5)"},  // shown even when equal to the level
      {2, 9, true, "Hard", "(best 9)"},
      {2, 5, true, "Hard", nullptr},  // this difficulty shows it only when it differs
      {2, 0, true, "Hard", nullptr},
      {1, 9, false, "Easy", nullptr},  // inside a battle never
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " best " << c.best_level);
    int32_t difficulty = c.difficulty;
    plovik::camp::services().get_script_var = [&difficulty](const char* name) {
      return std::string(name) == "Difficulty" ? difficulty : 0;
    };
    io->level.best_level = c.best_level;
    auto viewer = make(c.from_script);
    viewer->refresh();
    std::vector<shown_text_t> expected = {{0, 10, -1, "[7]Hero"}};
    if (c.name) expected.push_back({290, 10, 1, c.name});
    expected.push_back({0, 34, -1, "Lv"});
    expected.push_back({110, 34, 1, "5"});
    if (c.best_line) expected.push_back({110, 34, -1, c.best_line});
    expected.push_back({290, 58, 1, "next 120"});
    EXPECT_EQ(texts_of(viewer->header_widgets), expected);
    // The viewer was built on the system, so it goes before the camp body is released; the next
    // case then starts a system of its own.
    viewer.reset();
    plovik::camp::release_process_body();
  }
}

TEST_F(StatusViewerTest, ComparisonsShowTheNewestAndFallBackOneFrameAfterRelease) {
  auto viewer = make();
  viewer->refresh();
  // Only the addresses matter: with_candidate tells the two items apart by pointer.
  const plovik::data::item_t axe, ring;
  // Each answer starts from the plain values, so stats keeps the current numbers and differences
  // holds the change: ATK 10 with 5 shows 15, SPD 30 with -3 shows 27, DEF 20 with 2 shows 22.
  io->with_candidate = [&](const plovik::data::item_t& item) {
    status_display_t s = io->plain;
    if (&item == &axe) {
      s.differences = {5, 0, -3, 0};
      s.weapon = "Axe";
    } else {
      s.differences = {0, 2, 0, 0};
      s.accessory = "Ring";
    }
    return s;
  };

  // compare rebuilds the stat block at once and returns a handle that keeps the comparison alive.
  // The third argument sets the colour passed on to io (1, -1 and 0 give different ones), while
  // each stat row is coloured by the sign of its own difference, so SPD differs from ATK here.
  auto first = viewer->compare(&axe, 1, 1);
  ASSERT_EQ(io->asked.size(), 2u);  // the refresh, then the comparison
  EXPECT_EQ(io->asked[1].candidate, &axe);
  EXPECT_EQ(io->asked[1].mode, 1);
  EXPECT_EQ(io->asked[1].colour, static_cast<int32_t>(0xFF6AB5FFu));
  const std::vector<shown_text_t> with_axe = {{0, 94, -1, "ATK"},
                                              {110, 94, 1, "10"},
                                              {140, 94, 1, "[ff6ab5ff]->"},
                                              {200, 94, 1, "[ff6ab5ff]15"},
                                              {0, 118, -1, "DEF"},
                                              {110, 118, 1, "20"},
                                              {0, 142, -1, "SPD"},
                                              {110, 142, 1, "30"},
                                              {140, 142, 1, "[ffff796a]->"},
                                              {200, 142, 1, "[ffff796a]27"},
                                              {0, 166, -1, "LUK"},
                                              {110, 166, 1, "40"},
                                              {0, 202, -1, "Axe"},
                                              {0, 226, -1, "bare30"},
                                              {0, 250, -1, "bare40"}};
  EXPECT_EQ(texts_of(viewer->stat_widgets), with_axe);

  auto second = viewer->compare(&ring, 0, -1);
  EXPECT_EQ(io->asked.back().colour, static_cast<int32_t>(0xFFFF796Au));
  // With the ring only DEF differs: two texts for ATK, then the DEF label, 20 and the arrow put
  // the new value at index 5.
  auto shows_ring = [&] { return texts_of(viewer->stat_widgets).at(5).text == "[ff6ab5ff]22"; };
  EXPECT_TRUE(shows_ring());

  // Only the ring is released; first still holds the axe, which becomes the newest comparison
  // again.
  second.reset();
  EXPECT_TRUE(shows_ring()) << "the release shows at the next running frame";
  viewer->advance(step_state(0.0, false));
  EXPECT_TRUE(shows_ring()) << "not while the core is paused";
  viewer->advance(step_state(0.0));
  EXPECT_EQ(texts_of(viewer->stat_widgets), with_axe);

  first.reset();
  viewer->advance(step_state(0.0));
  std::vector<shown_text_t> plain = stat_rows(10, 20, 30, 40);
  plain.push_back({0, 202, -1, "Sword"});
  plain.push_back({0, 226, -1, "bare30"});
  plain.push_back({0, 250, -1, "bare40"});
  EXPECT_EQ(texts_of(viewer->stat_widgets), plain);
  EXPECT_TRUE(viewer->comparisons.empty());

  const size_t asked = io->asked.size();
  viewer->advance(step_state(0.0));
  EXPECT_EQ(io->asked.size(), asked) << "nothing to rebuild once the queue is empty";

  auto neutral = viewer->compare(&ring, 0, 0);
  EXPECT_EQ(io->asked.back().colour, 0);
}

TEST_F(StatusViewerTest, WhenNotReadyEveryValueIsHiddenAndNothingIsCompared) {
  auto viewer = make();
  io->ready = false;
  const plovik::data::item_t axe;
  io->with_candidate = [&](const plovik::data::item_t&) {
    status_display_t s = io->plain;
    s.differences = {5, 5, 5, 5};
    return s;
  };
  // No refresh comes before this, so compare alone must build the rows. The differences of 5 would
  // add arrows and new values if readiness were ignored.
  auto compared = viewer->compare(&axe, 0, 1);
  const std::vector<shown_text_t> rows = {{0, 94, -1, "ATK"},  {110, 94, 1, "??"},  {0, 118, -1, "DEF"},
                                          {110, 118, 1, "??"}, {0, 142, -1, "SPD"}, {110, 142, 1, "??"},
                                          {0, 166, -1, "LUK"}, {110, 166, 1, "??"}};
  auto shown = texts_of(viewer->stat_widgets);
  // Keeps the eight stat texts and leaves the equipment lines out of the check. An arrow among the
  // rows would shift the later texts and fail the comparison.
  shown.resize(rows.size());
  EXPECT_EQ(shown, rows);
}

TEST_F(StatusViewerTest, TheExtraLineNamesThePassiveUnitForTheActivePlayerOnly) {
  // Both values have to be set before make, since the frame is sized while the viewer is built:
  // 286 plus a 24-pixel row and the 10-pixel margin is 320.
  plovik::data::set_ivalue(plovik::data::kPassiveOverrideUnit, kSpirit);
  plovik::data::set_ivalue(plovik::data::kPassiveOverrideWhen, kHero);
  auto viewer = make();
  auto frame = std::dynamic_pointer_cast<plovik::widget::frame_box_t>(viewer->kept[1]);
  EXPECT_EQ(frame->rect.bottom, 320.0f) << "room for the extra line at 286";
  viewer->refresh();
  auto header = texts_of(viewer->header_widgets);
  ASSERT_GE(header.size(), 2u);
  EXPECT_EQ(header[header.size() - 2], (shown_text_t{0, 286, -1, "Passive"}));
  EXPECT_EQ(header.back(), (shown_text_t{54, 286, -1, "Spirit"}));

  // The override applies to kHero, so for another player the line stays but reads "someone"
  // instead of the unit's name.
  io->player = kPlain;
  viewer->refresh();
  EXPECT_EQ(texts_of(viewer->header_widgets).back(), (shown_text_t{54, 286, -1, "someone"}));
}

TEST_F(StatusViewerTest, ThePanelKeepsItsHeightWhenTheExtraLineComesLater) {
  auto viewer = make();
  viewer->refresh();
  // Set after make, so the refresh adds the line while the frame keeps the 250 + 24 + 10 = 284 it
  // was built with.
  plovik::data::set_ivalue(plovik::data::kPassiveOverrideUnit, kSpirit);
  plovik::data::set_ivalue(plovik::data::kPassiveOverrideWhen, kHero);
  viewer->refresh();
  EXPECT_EQ(texts_of(viewer->header_widgets).back(), (shown_text_t{54, 286, -1, "Spirit"}));
  auto frame = std::dynamic_pointer_cast<plovik::widget::frame_box_t>(viewer->kept[1]);
  EXPECT_EQ(frame->rect.bottom, 284.0f);
}

TEST_F(StatusViewerTest, ASwitchOfThePlayerRefreshesThePanel) {
  auto viewer = make();
  viewer->refresh();
  viewer->refresh();
  const auto listed = std::count_if(system->switch_listeners.begin(), system->switch_listeners.end(),
                                    [&](const auto& entry) { return entry.lock().get() == viewer.get(); });
  EXPECT_EQ(listed, 1) << "registered by the first refresh only";
  io->level.level = 6;
  io->plain.stats = {11, 21, 31, 41};
  // The test calls no refresh after changing io, so the new level and ATK can only arrive through
  // the listener.
  system->switch_player(2);
  EXPECT_EQ(texts_of(viewer->header_widgets).at(2).text, "6");
  EXPECT_EQ(texts_of(viewer->stat_widgets).at(1).text, "11");
}

TEST_F(StatusViewerTest, TextsThatAreNotTheExpectedFormatAreShownAsWritten) {
  // This table replaces the one from SetUp, so text 321, the level label, is now missing. A format
  // that does not fit its arguments must not reach a printf-style call: %s would read a number as
  // a pointer and %n would write through one. "next" has no place for a number, so 120 is not
  // shown.
  set_texts({{{0, 320}, "%s%s%n"}, {{0, 322}, "(best %s)"}, {{0, 323}, "next"}, {{1, kHero}, "Hero"}});
  auto viewer = make();
  viewer->refresh();
  auto header = texts_of(viewer->header_widgets);
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(header[0].text, "%s%s%n");
  EXPECT_EQ(header[1].text, "") << "a missing text gives an empty widget";
  EXPECT_EQ(header[3].text, "(best %s)");
  EXPECT_EQ(header[4].text, "next");
}

// A facility that makes a status panel: the camp refreshes it before the
// first menu opens.
struct status_facility_t : test_facility_t {
  std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system) override {
    return plovik::pre_shared::make_pre_shared<status_viewer_t>(system);
  }
};

// The test itself never calls refresh: the cleared first_refresh and the filled header show that
// run_facility did.
TEST_F(StatusViewerTest, TheCampRefreshesItsStatusPanelOnce) {
  auto facility = std::make_shared<status_facility_t>();
  facility->from_script = true;
  ASSERT_TRUE(plovik::camp::run_facility(facility));
  auto& viewer = *plovik::camp::running_system()->status_viewer;
  EXPECT_FALSE(viewer.first_refresh);
  EXPECT_EQ(texts_of(viewer.header_widgets).front().text, "[7]Hero");
}

}  // namespace
}  // namespace camp_test
