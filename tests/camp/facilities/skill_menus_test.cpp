/*
 * Checks the camp's three skill lists: player skills, devil skills and repositioning effects. The
 * fixture's skill_io supplies the first two, answers decisions and records the calls it gets. The
 * tests open a list, read its rows as name, cost and whether the row can be used, then decide a
 * row or move the cursor and compare the recorded calls, sounds and handles. Menus live as long as
 * something holds them, so the test that counts live nodes lets go of its own pointers first.
 */
#include "camp/facilities/skill_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../skill_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "data/data_io.h"
#include "data/game_state.h"
#include "plib/pre_shared.h"

namespace skill_menus_test {

using namespace camp_test;
using camp::devil_menu_t;
using camp::repos_menu_t;
using camp::skill_menu_t;

// The camp's own answers, over skill lists the test chooses.
struct camp_lists_io_t : plovik::data::io_t {
  // Replaces just the two lists. Whatever else the menus ask is answered by the base class, which
  // the test outside a battle relies on.
  void player_skills(camp::skill_list_t& out) override { out = skills; }
  void devil_skills(camp::skill_list_t& out) override { out = devils; }
  camp::skill_list_t skills;
  camp::skill_list_t devils;
};

class SkillMenus : public skill_fixture_t {
 protected:
  void SetUp() override {
    skill_fixture_t::SetUp();
    // The number beside an id says whether the skill can be used, so Hiss with 0 comes out as off.
    // The last player skill has 1 and is off all the same, because it has no record.
    skill_io->skills = {{kFire, 1}, {kStrike, 1}, {kDrain, 1}, {kNoRecord, 1}};
    skill_io->devils = {{kHowl, 1}, {kHiss, 0}};
  }
  std::vector<std::string> skill_list() {
    // Opens a new menu at each call, so its rows are built under the difficulty and config set
    // just before. An empty result means that the menu did not open.
    auto menu = open(std::make_unique<skill_menu_t::plugin_t>(system));
    return menu ? listed(*menu->widget) : std::vector<std::string>{};
  }
  std::vector<std::string> devil_list() {
    auto menu = open(std::make_unique<devil_menu_t::plugin_t>(system));
    return menu ? listed(*menu->widget) : std::vector<std::string>{};
  }
};

// Difficulty 2 brings the player's costs to 0, including the variable cost of Strike and the
// negative one of Drain, but leaves the devil costs alone. Those follow the divisor: going from
// 100 to 30 raises Howl from 200 to 800pt and Hiss from 0 to 100pt. Whether a row can be used does
// not change with either.
TEST_F(SkillMenus, CostColumnsFollowDifficultyAndTheDevilDivisor) {
  mount();
  struct case_t {
    int32_t difficulty;
    double divisor;
    std::vector<std::string> skills;
    std::vector<std::string> devils;
  };
  const std::vector<std::string> costs{"Fire|   12|on", "Strike|var|on", "Drain|   -3|on", "Lost|   0|off"};
  const std::vector<std::string> free{"Fire|   0|on", "Strike|   0|on", "Drain|   0|on", "Lost|   0|off"};
  const case_t cases[] = {
      // Difficulty 0 never frees costs, whatever record 0 says.
      {0, 100, costs, {"Howl|   200pt|on", "Hiss|     0pt|off"}},
      {1, 100, costs, {"Howl|   200pt|on", "Hiss|     0pt|off"}},
      {2, 100, free, {"Howl|   200pt|on", "Hiss|     0pt|off"}},
      {0, 30, costs, {"Howl|   800pt|on", "Hiss|   100pt|off"}},
      // A divisor configured 0 shows no devil cost instead of dividing by it.
      {0, 0, costs, {"Howl||on", "Hiss||off"}},
  };
  for (const case_t& c : cases) {
    camp::services().get_script_var = [&c](const char* name) {
      return std::string(name) == "Difficulty" ? c.difficulty : 0;
    };
    // Config slot 40 is the devil divisor.
    set_config({{40, c.divisor}});
    const std::string where =
        "difficulty " + std::to_string(c.difficulty) + " divisor " + std::to_string(c.divisor);
    EXPECT_EQ(skill_list(), c.skills) << where;
    EXPECT_EQ(devil_list(), c.devils) << where;
  }
}

// Strike is keyed by kBasicActionKey instead of its own id, so one shortcut covers the group. The
// other rows checked here use their id, even the one without a record.
TEST_F(SkillMenus, TheBasicActionGroupIsKeyedAsOne) {
  mount();
  auto skills = open(std::make_unique<skill_menu_t::plugin_t>(system));
  auto devils = open(std::make_unique<devil_menu_t::plugin_t>(system));
  ASSERT_NE(skills, nullptr);
  ASSERT_NE(devils, nullptr);
  EXPECT_EQ(row(*skills->widget, 0)->key(), (camp::shortcut_key_t{kFire, 0}));
  EXPECT_EQ(row(*skills->widget, 1)->key(), (camp::shortcut_key_t{camp::kBasicActionKey, 0}));
  EXPECT_EQ(row(*skills->widget, 3)->key(), (camp::shortcut_key_t{kNoRecord, 0}));
  EXPECT_EQ(row(*devils->widget, 0)->key(), (camp::shortcut_key_t{kHowl, 0}));
  for (auto* widget : {skills->widget.get(), devils->widget.get()})
    EXPECT_TRUE(row(*widget, 0)->shortcut_allowed());
}

// These rows come from the skill records: the lists in skill_io name neither Swap nor Call. Both
// stay off while active_valets is empty, and the rebuild makes the rows again once a valet is in
// it.
TEST_F(SkillMenus, RepositioningListsFlaggedRecordsAndNeedsAnActiveValet) {
  mount();
  auto menu = open(std::make_unique<repos_menu_t::plugin_t>(system));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(listed(*menu->widget), (std::vector<std::string>{"Swap||off", "Call||off"}));
  plovik::data::active_valets().for_write().insert(5);
  menu->rebuild();
  EXPECT_EQ(listed(*menu->widget), (std::vector<std::string>{"Swap||on", "Call||on"}));
  EXPECT_EQ(row(*menu->widget, 0)->key(), (camp::shortcut_key_t{kSwap, 0}));
}

TEST_F(SkillMenus, OutsideABattleEveryRowIsGreyAndRefused) {
  mount();
  auto lists = std::make_shared<camp_lists_io_t>();
  lists->skills = {{kFire, 1}};
  lists->devils = {{kHowl, 1}};
  system->io = lists;
  // With a valet active and both skills marked usable, being outside a battle is the reason left
  // for the rows to be off.
  plovik::data::active_valets().for_write().insert(5);
  EXPECT_EQ(skill_list(), (std::vector<std::string>{"Fire|   12|off"}));
  EXPECT_EQ(devil_list(), (std::vector<std::string>{"Howl|   200pt|off"}));
  auto repos = open(std::make_unique<repos_menu_t::plugin_t>(system));
  ASSERT_NE(repos, nullptr);
  EXPECT_EQ(listed(*repos->widget), (std::vector<std::string>{"Swap||off", "Call||off"}));
  // Empties the recorded sounds, so that the check below hears the refusal alone.
  heard();
  plovik::inputter::state_t input;
  input.accept_input = true;
  decide(*repos, 0, input);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_NE(repos->widget, nullptr) << "the list stays";
}

// After kRefused two nodes live on, the command menu and the skill list; after kCloseCamp none
// does. The refusal has to come first, because closing the camp leaves no command menu to open
// another list from.
TEST_F(SkillMenus, DecidingUsesTheSkillThroughTheGameState) {
  mount();
  struct case_t {
    int32_t answer;
    bool open_after;
  };
  for (const case_t c : {case_t{camp::kRefused, true}, case_t{camp::kCloseCamp, false}}) {
    skill_io->answer = c.answer;
    skill_io->calls.clear();
    // Held weakly, since a strong pointer here would keep the menu in the node count after the
    // camp has let it go.
    std::weak_ptr<camp::itemlike_menu_t> skills = open(std::make_unique<skill_menu_t::plugin_t>(system));
    plovik::inputter::state_t input;
    input.accept_input = true;
    decide(*skills.lock(), 0, input);
    EXPECT_EQ(skill_io->actions(), std::vector<std::string>{"use " + std::to_string(kFire)});
    // The fixture's pointer and the graveyard can both keep a closed menu alive, so they are
    // emptied before counting.
    command.reset();
    system->graveyard.clear();
    EXPECT_EQ(camp::live_node_count(), c.open_after ? 2 : 0) << "answer " << c.answer;
    if (!c.open_after) break;  // every menu has closed
    skills.lock()->suicide();
    system->graveyard.clear();
    // Takes the command menu back from the facility, as the fixture's pointer was given up for the
    // count and the next case opens its list with it.
    command = facility->command.lock();
  }
}

// A devil row has an operation of its own, while a repositioning row goes through the same "use"
// as a player skill. Three decisions leave two calls, because Hiss is stopped in the menu.
TEST_F(SkillMenus, DevilAndRepositioningRowsUseTheirOwnOperations) {
  mount();
  plovik::data::active_valets().for_write().insert(5);
  skill_io->answer = camp::kStay;
  auto devils = open(std::make_unique<devil_menu_t::plugin_t>(system));
  plovik::inputter::state_t input;
  input.accept_input = true;
  decide(*devils, 0, input);
  decide(*devils, 1, input);  // not usable: refused before the game state
  auto repos = open(std::make_unique<repos_menu_t::plugin_t>(system));
  decide(*repos, 1, input);
  EXPECT_EQ(skill_io->actions(),
            (std::vector<std::string>{"devil " + std::to_string(kHowl), "use " + std::to_string(kCall)}));
}

TEST_F(SkillMenus, TheCursorShowsTheSkillPageAndTheRangePreview) {
  mount();
  system->balloon_viewer = plovik::pre_shared::make_pre_shared<camp::balloon_viewer_t>(*system);
  std::vector<std::string> pages;
  auto& calls = camp::balloon_calls();
  calls.skill = [&](camp::balloon_viewer_t&, int32_t id, const std::array<int32_t, 2>* key,
                    plovik::data::skill_record_t record) {
    pages.push_back(std::to_string(id) + " key " + (key ? std::to_string((*key)[0]) : "none") + " record " +
                    std::to_string(record ? record.id() : 0));
    // Any live pointer will do for the page; it is the one handle counted for a row without a
    // record.
    return std::make_shared<int>(1);
  };
  auto skills = open(std::make_unique<skill_menu_t::plugin_t>(system));
  auto repos = open(std::make_unique<repos_menu_t::plugin_t>(system));
  ASSERT_NE(skills, nullptr);
  ASSERT_NE(repos, nullptr);

  struct case_t {
    // Points into the widgets of the two menus opened above, so both must stay open through the
    // loop.
    const camp::itemlike_data_t* row;
    bool dim;
    std::string page;
    // A preview call reads as id, reach and range. The player skills pass 0 for the last two.
    std::vector<std::string> calls;  // of the game state
    // The page is one handle, a preview adds a second and dimming a third: Strike leaves 2 and the
    // dimmed Fire 3.
    size_t handles;
  };
  const auto id = [](int32_t v) { return std::to_string(v); };
  const case_t cases[] = {
      {row(*skills->widget, 1),
       false,
       id(kStrike) + " key " + id(camp::kBasicActionKey) + " record " + id(kStrike),
       {"preview " + id(kStrike) + " 0 0"},
       2},
      {row(*skills->widget, 0),
       true,
       id(kFire) + " key " + id(kFire) + " record " + id(kFire),
       {"preview " + id(kFire) + " 0 0"},
       3},
      // Without a record only the page.
      {row(*skills->widget, 3), false, id(kNoRecord) + " key " + id(kNoRecord) + " record 0", {}, 1},
      // A repositioning effect previews its reach over the valets' range.
      {row(*repos->widget, 0),
       false,
       id(kSwap) + " key " + id(kSwap) + " record " + id(kSwap),
       {"preview " + id(kSwap) + " 3 " + id(0x220000F0)},
       2},
      {row(*repos->widget, 1),
       false,
       id(kCall) + " key " + id(kCall) + " record " + id(kCall),
       {"preview " + id(kCall) + " 1 7"},
       2},
  };
  // A dim preview also holds the balloon translucent: one handle more.
  for (const case_t& c : cases) {
    ASSERT_NE(c.row, nullptr);
    pages.clear();
    skill_io->calls.clear();
    skill_io->dim = c.dim;
    camp::handles_t handles;
    c.row->on_cursor(handles);
    EXPECT_EQ(pages, std::vector<std::string>{c.page});
    EXPECT_EQ(skill_io->calls, c.calls) << c.page;
    EXPECT_EQ(handles.size(), c.handles) << c.page;
  }
}

TEST_F(SkillMenus, PlayerSwitchRebuildsTheSkillList) {
  mount();
  auto menu = open(std::make_unique<skill_menu_t::plugin_t>(system));
  ASSERT_NE(menu, nullptr);
  skill_io->skills = {{kDrain, 1}};
  // The new list is set before the switch, because the switch itself rebuilds the open menu; the
  // test never calls rebuild().
  system->switch_player(2);
  EXPECT_EQ(listed(*menu->widget), std::vector<std::string>{"Drain|   -3|on"});
}

TEST_F(SkillMenus, TheCommandMenuOpensEachList) {
  mount();
  // Without an active valet the repositioning list would show Swap as off.
  plovik::data::active_valets().for_write().insert(5);
  auto commands = plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, chain_t{});
  ASSERT_NE(commands, nullptr);
  struct case_t {
    int32_t command;
    std::string first_row;
  };
  for (const case_t& c :
       {case_t{50, "Fire|   12|on"}, case_t{51, "Howl|   200pt|on"}, case_t{78, "Swap||on"}}) {
    heard();
    plovik::inputter::state_t input;
    input.accept_input = true;
    camp::command_actions().at(c.command)(*commands, input);
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
    auto top = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
    ASSERT_NE(top, nullptr) << c.command;
    EXPECT_EQ(listed(*top->widget).at(0), c.first_row);
    // The title is the entry of text group 0 whose index is the command's own number.
    EXPECT_EQ(std::string(top->plugin->title().c_str()),
              std::string(plovik::battle::text(0, c.command).c_str()));
    top->suicide();
    system->graveyard.clear();
  }
}

}  // namespace
