/*
 * Drives the menu for what lies underfoot, from command 49 of the camp's command menu down to the
 * calls it makes on the floor. The fixture places an item or an object with skills in the floor's
 * state, opens the menu through the normal command path and decides rows by their value. A
 * recording floor object returns the answer a test has set and logs each action or preview as
 * text, so the tests can compare sounds, notices, saved script data and the exact calls made.
 */
#include "camp/menus/lower_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../facility_fixture.h"
#include "camp/menus/item_rows.h"
#include "data/item.h"

namespace lower_menu_test {

using namespace camp_test;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A floor whose underfoot commands answer as the test says and record
// what they were asked.
struct underfoot_io_t : floor_io_t {
  bool can_use_floor_item(const plovik::data::item_t&) override { return allowed; }
  bool can_act_on_floor_item(const plovik::data::item_t&) override { return allowed; }
  // Answers the opposite of the other permissions, so one setting yields both enabled rows and a
  // disabled one: with allowed true, picking up is the command that is turned down.
  bool can_pick_up_item(const plovik::data::item_t&) override { return !allowed; }
  bool can_swap_floor_item(const plovik::data::item_t&) override { return allowed; }
  bool can_use_object_skill(int32_t) override { return allowed; }
  // play_sound is an output: silent clears it, and the menu is then expected to add no sound of
  // its own. The mode is logged because it tells the commands apart; row 99 arrives as mode 0 and
  // row 100 as mode 1.
  int32_t act_on_floor_item(const std::shared_ptr<plovik::data::item_t>&, bool& play_sound,
                            plovik::inputter::state_t&, int32_t mode) override {
    calls.push_back("act " + std::to_string(mode));
    play_sound = !silent;
    return answer;
  }
  // The preview is a fresh non-null handle, so a caller that keeps it ends up with one handle
  // more.
  camp::preview_t item_skill_preview(plovik::data::skill_record_t, plovik::data::skill_record_t) override {
    calls.push_back("preview");
    return {std::make_shared<int>(0), false};
  }
  int32_t use_object_skill(int32_t skill) override {
    calls.push_back("skill " + std::to_string(skill));
    return answer;
  }
  bool allowed = true;
  bool silent = false;
  int32_t answer = -1;
  std::vector<std::string> calls;
};

struct saving_link_t : battle_link_t {
  std::string title() override { return "Floor 3"; }
};

class LowerMenu : public facility_fixture_t {
 protected:
  void SetUp() override {
    facility_fixture_t::SetUp();
    // Table 0 holds the row captions, table 1 the name of the floor object's skill and table 3 the
    // refusal texts, keyed by the same ids as the rows.
    test_support::set_battle_texts({
        {0,
         {{47, {"Items"}},
          {49, {"Feet"}},
          {96, {"Use"}},
          {99, {"Throw"}},
          {100, {"Kick"}},
          {101, {"Put"}},
          {103, {"Pick"}},
          {104, {"Swap"}},
          {135, {"Pray"}}}},
        {1, {{0x30000001, {"Shrine"}}}},
        {3, {{99, {"cannot throw"}}, {135, {"cannot pray"}}}},
    });
    plovik::battle::install_camp_link(&floor_link);
    floor_link.running = true;
    floor_link.io = floor;
    floor->battle = true;
    // Marker and title are joined into one string, with "-" for a null marker; "*Floor 3"
    // therefore means marker "*" and the title given by the battle link.
    camp::services().save_script_data = [this](const char* marker, const std::string& title) {
      pushed.push_back((marker ? marker : "-") + title);
    };
  }
  // Opens the underfoot menu from the camp's command menu.
  std::shared_ptr<camp::lower_menu_t> open_lower() {
    auto menu = run(std::make_shared<camp::camp_t>(true));
    if (!menu) return nullptr;
    heard();
    decide(*menu, 49);
    return std::dynamic_pointer_cast<camp::lower_menu_t>(camp::camp_menu_stack().back().lock());
  }

  saving_link_t floor_link;
  std::shared_ptr<underfoot_io_t> floor = std::make_shared<underfoot_io_t>();
  std::vector<std::string> pushed;
};

TEST_F(LowerMenu, NothingUnderfootRefusesTheCommand) {
  auto menu = run(std::make_shared<camp::camp_t>(true));
  ASSERT_NE(menu, nullptr);
  heard();
  decide(*menu, 49);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_EQ(camp::camp_menu_stack().back().lock(), menu);
}

TEST_F(LowerMenu, AFloorObjectsSkillIsOfferedAndUsedSilently) {
  // Of the two skills the first one is taken: object_skill becomes 0x30000001, logged below in
  // decimal as 805306369.
  floor->lying.object_skills = {0x30000001, 0x30000002};
  auto lower = open_lower();
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(lower->object_skill, 0x30000001);
  EXPECT_EQ(rows(*lower->widget), (std::vector<row_t>{{135, "Pray", "", kWhite}}));

  // Refused: the explanation, no sound of the menu's own, nothing pushed.
  decide(*lower, 135);
  EXPECT_EQ(floor->calls, std::vector<std::string>{"skill 805306369"});
  EXPECT_EQ(heard(), std::vector<std::string>{});
  EXPECT_EQ(screen.notices, std::vector<std::string>{"cannot pray"});
  EXPECT_TRUE(pushed.empty());

  // Done: the script data is pushed and the menu closes itself.
  floor->answer = camp::kEndThis;
  // The test's own reference keeps the menu alive during decide. Once it is dropped, the weak one
  // shows whether anything else still holds the menu.
  std::weak_ptr<camp::lower_menu_t> watched = lower;
  decide(*lower, 135);
  lower.reset();
  EXPECT_EQ(pushed, std::vector<std::string>{"*Floor 3"});
  EXPECT_TRUE(watched.expired());
}

TEST_F(LowerMenu, AnItemUnderfootListsItsCommandsAndActsOnTheCopy) {
  floor->lying.items = {std::make_shared<plovik::data::item_t>()};
  floor->allowed = true;
  auto lower = open_lower();
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(lower->item, nullptr);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  // The menu works on its own copy, so its pointer must differ from the one lying on the floor.
  EXPECT_NE(lower->item.get(), floor->lying.items[0].get());
  std::vector<int32_t> values;
  for (const row_t& row : rows(*lower->widget)) values.push_back(row.value);
  // A disabled row carries its command negated: can_pick_up_item answers false here, so 103
  // appears as -103.
  EXPECT_EQ(values, (std::vector<int32_t>{96, 99, 101, 100, -103, 104}));
  EXPECT_TRUE(lower->no_equip_row);

  struct case_t {
    int64_t row;
    int32_t answer;
    bool silent;
    std::vector<std::string> heard;
    std::vector<std::string> notices;
  };
  // Only the first three cases reach act_on_floor_item, which gives the three calls checked at the
  // end: 99 twice with mode 0, then 100 with mode 1. Row 104 opens its list without asking the
  // floor to act, and -103 is refused because it is disabled.
  const case_t cases[] = {
      {99, -1, false, {"se003"}, {"cannot throw"}},
      {99, camp::kRebuild, false, {"se001"}, {}},
      {100, camp::kStay, true, {}, {}},
      {104, -1, false, {"se001"}, {}},  // the swap list opens
      {-103, -1, false, {"se003"}, {""}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.row);
    floor->answer = c.answer;
    floor->silent = c.silent;
    screen.notices.clear();
    decide(*lower, c.row);
    EXPECT_EQ(heard(), c.heard);
    EXPECT_EQ(screen.notices, c.notices);
  }
  EXPECT_EQ(floor->calls, (std::vector<std::string>{"act 0", "act 0", "act 1"}));
}

// The item's balloon page shows while the menu is open; the action rows
// preview their skill under the cursor and keep the preview's handle.
TEST_F(LowerMenu, TheItemsPageShowsAndTheActionRowsPreview) {
  int pages = 0;
  // The hook captures the local counter by reference, so it is put back before the test returns,
  // after the menu that uses it has been released.
  camp::item_balloon_page() = [&pages](camp::balloon_viewer_t&, const plovik::data::item_t&, int32_t) {
    ++pages;
    return std::shared_ptr<void>(std::make_shared<int>(0));
  };
  floor->lying.items = {std::make_shared<plovik::data::item_t>()};
  auto lower = open_lower();
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(pages, 1);
  EXPECT_NE(lower->item_balloon, nullptr);

  // Row 103 previews nothing: what it shows (its help, if any) is the base.
  auto shown = [&](int64_t row) {
    floor->calls.clear();
    camp::handles_t handles;
    const any::CAny value(row);
    lower->cursor_moved(&value, handles);
    return handles.size();
  };
  const size_t base = shown(103);
  EXPECT_TRUE(floor->calls.empty());
  for (const int64_t row : {99, 100, 101}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(shown(row), base + 1);
    EXPECT_EQ(floor->calls, std::vector<std::string>{"preview"});
  }
  lower.reset();
  camp::reset_item_balloon_page();
}

}  // namespace
