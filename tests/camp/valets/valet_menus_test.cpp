/*
 * Checks the roster of valets: the order of its rows, what each row shows, and what happens when a
 * row is decided or the cursor rests on it. The tests recruit valets into the shared data, start a
 * camp system and open the roster through the command menu's own action, then work on the list
 * widget or on the row objects behind it. The running system has to exist before open_roster is
 * called, and sounds are observed through the names claimed since the last clearing. The last test
 * opens a small submenu for a valet from the roster.
 */
#include "camp/valets/valet_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/menus/command_menu.h"
#include "data/records.h"
#include "data/valet.h"
#include "framework/sound/play_sound_effect.h"
#include "support/battle_texts.h"
#include "widget/menu/menu.h"

namespace camp_test {
namespace valet_menus_test {

namespace camp = plovik::camp;
using data_test::fld0;
using data_test::record_t;

// Ids ascend A to E; the unit table holds C, A, B in that order (a unit that
// is no valet between them), D and E have no unit record.
constexpr int32_t kA = 0x10000101;
constexpr int32_t kB = 0x10000102;
constexpr int32_t kC = 0x10000103;
constexpr int32_t kD = 0x10000104;
constexpr int32_t kE = 0x10000105;

record_t unit(int32_t id) { return record_t(plovik::data::unit_layout{}, id); }

// Answers which units stand on the floor.
struct floor_units_io_t : viewer_io_t {
  bool unit_present(int32_t id) override { return present.count(id) != 0; }
  std::set<int32_t> present;
};

// The sounds heard since the last call.
std::vector<std::string> heard() {
  // Claiming fails for a name that is already taken, which means the sound was played. The loop
  // itself claims the names that were free, so they must all be cleared afterwards or the next
  // call would report them as heard. The result follows the order of this list, not the order of
  // playing.
  std::vector<std::string> names;
  for (const char* name : {"se001", "se002", "se003"})
    if (!ClaimSoundName(name)) names.push_back(name);
  ClearSoundNames();
  return names;
}

// Gives null both for a missing item and for one that holds no row value, such as the empty row,
// which carries a plain number. The pointer belongs to the list's item and is good only as long as
// that item.
const camp::itemlike_data_t* row_at(widget_t& list, int32_t n) {
  const any::CAny* value = list.item_data(n);
  const auto* row = value ? value->get_if<camp::row_value_t>() : nullptr;
  return row ? row->first.get() : nullptr;
}

class ValetMenus : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    floor_io = std::make_shared<floor_units_io_t>();
    // One object serves as both the viewer's and the link's io. The typed pointer is kept so that
    // tests can change who is present after the system has started.
    io = floor_io;
    link.io = floor_io;
    // The table order C, A, B differs from the id order on purpose, so a listing sorted by id
    // would be noticed.
    mount_tables({{"btUnit", fld0({unit(kC), unit(0x10000199), unit(kA), unit(kB)})}});
    test_support::set_battle_texts({{0, {{71, {"Valets"}}, {174, {"(none)"}}, {189, {"Pick one"}}}},
                                    {1, {{kA, {"Ant"}}, {kB, {"Bee"}}, {kC, {"Cat"}}, {kD, {"Dog"}}}}});
    ClearSoundNames();
  }
  void TearDown() override {
    // The menus are let go before the base fixture takes down what they were opened on.
    menu.reset();
    command.reset();
    viewer_fixture_t::TearDown();
    // Claimed names outlive a test, so they are cleared here as well as in SetUp.
    ClearSoundNames();
  }

  // Valets of the given levels; the party as given.
  static void recruit(const std::vector<std::pair<int32_t, int32_t>>& levels,
                      const std::vector<int32_t>& party) {
    auto& map = plovik::data::valet_section().for_write();
    // Replaces all valets and the whole party, so a test may call this repeatedly without
    // leftovers from an earlier case.
    map.clear();
    for (const auto& [id, level] : levels) {
      plovik::data::valet_t valet;
      valet.unit_id = id;
      valet.level = valet.best_level = level;
      map[id] = valet;
    }
    plovik::data::party_for_write() = party;
  }

  // Opens the roster from a command menu of the running camp.
  std::shared_ptr<camp::itemlike_menu_t> open_roster() {
    // Kept in a member so that the command menu stays alive while the roster opened from it is in
    // use.
    command = plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, chain_t{});
    plovik::inputter::state_t input;
    input.accept_input = true;
    camp::command_actions().at(camp::kRosterCommand)(*command, input);
    EXPECT_FALSE(input.accept_input);
    // The stack holds weak pointers, so the newest menu has to be locked before use. If the action
    // opened nothing, the top may still be the command menu itself, and the comparison below turns
    // that into null instead of passing it off as the roster.
    auto opened = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
    return opened && opened.get() != static_cast<menu_node_t*>(command.get()) ? opened : nullptr;
  }

  system_t* system = nullptr;
  std::shared_ptr<floor_units_io_t> floor_io;
  std::shared_ptr<camp::command_menu_t> command;
  std::shared_ptr<camp::itemlike_menu_t> menu;
};

TEST_F(ValetMenus, ValetsAreListedInUnitTableOrderWithThePartyFirstWhenAsked) {
  struct case_t {
    const char* name;
    bool party_first;
    std::vector<int32_t> party;
    std::vector<int32_t> order;
  };
  // Valets with a unit record come in table order, and those without one follow. In the last case
  // kE leads the party but has no record, so only kB moves to the front, C and A keep their table
  // order, and D and E end the list.
  const case_t cases[] = {
      {"no party", true, {}, {kC, kA, kB, kD, kE}},
      {"party ignored", false, {kB, kA}, {kC, kA, kB, kD, kE}},
      {"party first in party order", true, {kB, kA}, {kB, kA, kC, kD, kE}},
      {"three places ahead of the table order", true, {kA, kC, kB}, {kA, kC, kB, kD, kE}},
      {"a member without a unit record stays last", true, {kE, kB}, {kB, kC, kA, kD, kE}},
  };
  for (const case_t& c : cases) {
    // Recruited from E down to A, so the expected order cannot come from the order of recruiting.
    recruit({{kE, 1}, {kD, 1}, {kC, 1}, {kB, 1}, {kA, 1}}, c.party);
    EXPECT_EQ(camp::listing_order(c.party_first), c.order) << c.name;
  }
}

TEST_F(ValetMenus, RosterRowsShowPartyPlaceNameLevelAndWhoIsOnTheFloor) {
  recruit({{kA, 7}, {kB, 12}, {kC, 3}, {kD, 40}}, {kB, kA});
  struct expected_t {
    std::string label;
    std::string count;
    uint32_t colour;
  };
  struct case_t {
    bool from_script;
    std::set<int32_t> present;
    std::vector<expected_t> rows;
  };
  // White needs two things: a place in the party and, during a battle, presence on the floor. In
  // the second case Bee is in the party but absent, and Cat is present but not in the party, so
  // both are grey and only Ant is white.
  constexpr uint32_t white = 0xFFFFFFFFu, grey = 0xFF808080u;
  const case_t cases[] = {
      // Outside a battle every party member is white.
      {true,
       {},
       {{"1`{00}Bee", "12", white},
        {"2`{00}Ant", "7", white},
        {"{00}Cat", "3", grey},
        {"{00}Dog", "40", grey}}},
      // In a battle only the members on the floor; others stay grey even when present.
      {false,
       {kA, kC},
       {{"1`{00}Bee", "12", grey},
        {"2`{00}Ant", "7", white},
        {"{00}Cat", "3", grey},
        {"{00}Dog", "40", grey}}},
  };
  for (const case_t& c : cases) {
    system = start(false, c.from_script);
    ASSERT_NE(system, nullptr);
    // Has to be set before the roster opens, since its rows take their colours from it.
    floor_io->present = c.present;
    menu = open_roster();
    ASSERT_NE(menu, nullptr);
    widget_t& list = *menu->widget;
    ASSERT_EQ(list.records.size(), c.rows.size());
    for (size_t n = 0; n < c.rows.size(); ++n) {
      const auto* row = row_at(list, static_cast<int32_t>(n));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(std::string(row->label().c_str()), c.rows[n].label) << n;
      EXPECT_EQ(std::string(row->count_text().c_str()), c.rows[n].count) << n;
      EXPECT_EQ(list.text_cell(static_cast<int32_t>(n))->colors[0], c.rows[n].colour) << c.rows[n].label;
      EXPECT_TRUE(row->enabled());
      EXPECT_FALSE(row->shortcut_allowed());
    }
    EXPECT_EQ(menu->plugin->visible_rows(), 4);
    EXPECT_TRUE(list.toolkit().empty_list_mark) << "set by the roster itself";
    // Each case needs a system started in a different way, so the roster is closed and the running
    // camp released before the next pass.
    menu->suicide();
    menu.reset();
    plovik::camp::release_process_body();
  }
}

TEST_F(ValetMenus, ARowForAnAbsentValetHasNoLevelAndStaysGrey) {
  recruit({{kA, 7}}, {kA});
  system = start();
  ASSERT_NE(system, nullptr);
  // kB was not recruited. Asking for the colour with true must still give grey, because there is
  // no valet to be present.
  camp::valet_menu_t::data_t gone(system, {}, kB);
  EXPECT_EQ(std::string(gone.count_text().c_str()), "");
  EXPECT_EQ(gone.colour(true), 0xFF808080u);
  camp::valet_menu_t::data_t none(system, {}, 0);
  EXPECT_EQ(std::string(none.count_text().c_str()), "");
  EXPECT_EQ(none.colour(true), 0xFF808080u);
  EXPECT_EQ(none.key(), (camp::shortcut_key_t{0, 0}));
  EXPECT_EQ(camp::valet_menu_t::data_t(system, {}, kA).key(), (camp::shortcut_key_t{kA, 0}));
}

TEST_F(ValetMenus, AnEmptyRosterShowsOnlyTheEmptyRowWhichCloses) {
  recruit({}, {});
  system = start();
  ASSERT_NE(system, nullptr);
  menu = open_roster();
  ASSERT_NE(menu, nullptr);
  // Opening makes its own sound. Reading it here also clears it, so the check at the end hears
  // only the closing.
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  widget_t& list = *menu->widget;
  ASSERT_EQ(list.records.size(), 1u);
  // The empty row carries a plain number instead of a row object, which is how it is told apart
  // from a valet.
  EXPECT_EQ(list.item_data(0)->int64_value(), camp::kEmptyRowId);
  EXPECT_EQ(list.text_cell(0)->colors[0], camp::kEmptyRowColour);
  EXPECT_EQ(menu->plugin->visible_rows(), 1) << "the empty row stays in sight";
  plovik::inputter::state_t input;
  input.accept_input = true;
  // Deciding destroys the widget, so `list` must not be used after this call.
  list.on_decided(input, list.text_cell(0), list.item_data(0), false);
  EXPECT_EQ(menu->widget, nullptr);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
}

TEST_F(ValetMenus, DecidingARosterRowClosesItAndChangesNothing) {
  recruit({{kA, 7}, {kB, 12}}, {kB});
  system = start();
  ASSERT_NE(system, nullptr);
  menu = open_roster();
  ASSERT_NE(menu, nullptr);
  // Discards the sound of opening. It is se001 too, so without this the check after the decision
  // would pass even if deciding were silent.
  heard();
  const plovik::data::valet_map_t before = plovik::data::valets();
  plovik::inputter::state_t input;
  input.accept_input = true;
  widget_t& list = *menu->widget;
  // kB is in the party and takes row 0, so row 1 is kA, a valet outside the party. Its level and
  // the party are compared afterwards to show that the decision did not recruit or change it.
  list.on_decided(input, list.text_cell(1), list.item_data(1), false);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(menu->widget, nullptr) << "the roster ends";
  EXPECT_FALSE(input.accept_input);
  EXPECT_EQ(plovik::data::valets().size(), before.size());
  EXPECT_EQ(plovik::data::valets().at(kA).level, 7);
  EXPECT_EQ(plovik::data::party(), std::vector<int32_t>{kB});
}

TEST_F(ValetMenus, TheCursorShowsTheValetsBalloonAndTheRowKeepsIt) {
  recruit({{kA, 7}}, {});
  system = start();
  ASSERT_NE(system, nullptr);
  menu = open_roster();
  ASSERT_NE(menu, nullptr);
  const auto* row = dynamic_cast<const camp::valet_menu_t::data_t*>(row_at(*menu->widget, 0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->list.lock(), menu);
  // Starts with one handle already in it, to show that on_cursor appends and leaves earlier
  // entries alone. The row then remembers the complete list, not just its own page.
  handles_t handles{std::make_shared<int>(1)};
  row->on_cursor(handles);
  ASSERT_EQ(handles.size(), 2u) << "the balloon's page is added";
  EXPECT_NE(handles[1], nullptr);
  EXPECT_EQ(row->shown, handles);
  handles_t details;
  row->show_details(details, 3);
  EXPECT_EQ(details.size(), 1u) << "every mode shows the cursor's page";

  // Without a balloon viewer nothing is shown.
  const auto viewer = std::move(system->balloon_viewer);
  handles_t none;
  row->on_cursor(none);
  EXPECT_TRUE(none.empty());
  // The pages remembered from the earlier call must go too, or the row would keep an old balloon
  // alive.
  EXPECT_TRUE(row->shown.empty());
  system->balloon_viewer = viewer;

  const auto copy = row->clone();
  const auto* cloned = dynamic_cast<const camp::valet_menu_t::data_t*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->valet_id, kA);
  EXPECT_EQ(cloned->first_id, kA);
  EXPECT_TRUE(cloned->shown.empty()) << "a copy holds no displays";
}

// A submenu opened for a valet: it knows the valet and has a list.
class valet_submenu_t : public menu_node_t {
 public:
  // open_valet_submenu creates the menu with these arguments, the valet's id last.
  valet_submenu_t(const std::shared_ptr<valet_submenu_t>& self, system_t& system, const chain_t& chain,
                  int32_t id)
      : menu_node_t(self, system, chain), id(id) {
    build();
  }
  void build() override {
    make_submenu(20, submenu_position(0, 0), 1, [](widget_t& w) { w.add_item("only", any::CAny(1)); });
  }
  void decide(menu2::CMenu2Item&, const any::CAny&, plovik::inputter::state_t&, bool) override {}
  int32_t id;
};

TEST_F(ValetMenus, AValetSubmenuOpensBesideItsListWithTheValet) {
  recruit({{kA, 7}, {kB, 12}}, {});
  system = start();
  ASSERT_NE(system, nullptr);
  menu = open_roster();
  ASSERT_NE(menu, nullptr);
  // With no party the rows are kA and kB, so row 1 is the valet passed below. Being other than 0,
  // it also shows that saved_row was really written.
  menu->widget->set_cursor_row(1);
  plovik::inputter::state_t input;
  input.accept_input = true;
  // The submenu is opened with a const view of the input, and the keypress must be used up all the
  // same.
  const plovik::inputter::state_t& seen = input;
  EXPECT_TRUE(camp::open_valet_submenu<valet_submenu_t>(*menu, seen, kB));
  EXPECT_FALSE(input.accept_input);
  auto opened = std::dynamic_pointer_cast<valet_submenu_t>(camp::camp_menu_stack().back().lock());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->id, kB);
  EXPECT_EQ(menu->saved_row, 1) << "the list's cursor is kept";
}

}  // namespace
}  // namespace camp_test
