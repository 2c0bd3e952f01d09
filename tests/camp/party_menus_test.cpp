/*
 * Exercises the menus in which the party is edited, from the rows they list to the check asked on
 * leaving. A test recruits valets, opens the party menu with open(), picks a place with
 * open_place() and decides a row there; the edit goes straight into the live party, and
 * reactivate() then has the party menu rebuild its rows. The menu compares the live party with the
 * one it was opened on, order included: an equal party lets it close quietly, a different one
 * brings up the check. What is reported to the game lands in party_io_t.
 */
#include "camp/party_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "camp/menus/command_menu.h"
#include "camp/party_check.h"
#include "data/records.h"
#include "data/valet.h"
#include "framework/sound/play_sound_effect.h"
#include "support/battle_texts.h"
#include "viewer_fixture.h"
#include "widget/menu/menu.h"

namespace camp_test {
namespace party_menus_test {

namespace camp = plovik::camp;
using camp::party_t;
using data_test::fld0;
using data_test::record_t;

// Ids ascend A to E; the unit table holds C, A, B, E in that order; D has no
// unit record and E is no recruited valet (its unit's level byte is -6).
constexpr int32_t kA = 0x10000101;
constexpr int32_t kB = 0x10000102;
constexpr int32_t kC = 0x10000103;
constexpr int32_t kD = 0x10000104;
constexpr int32_t kE = 0x10000105;
// Takes the place of a valet id on the row that removes a member, so row_of() can find that row by
// the same key.
constexpr int32_t kTakeOut = camp::party_in_menu_t::kTakeOut;

// In a position list green marks the member at the opened place and kMember those at other places;
// in the party menu green marks the place whose list is open. OK is yellow when the party differs
// from the one at opening, else grey.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u, kYellow = 0xFFFFFF00u, kGreen = 0xFF40FF80u,
                   kMember = 0xFFFFA060u;

record_t unit(int32_t id) { return record_t(plovik::data::unit_layout{}, id); }

std::vector<std::string> heard() {
  // A name that can no longer be claimed was played since the last clear. The result follows the
  // order of this list, not of playing, and names a repeated sound once; the final clear also
  // drops the claims made by asking.
  std::vector<std::string> names;
  for (const char* name : {"se001", "se002", "se003"})
    if (!ClaimSoundName(name)) names.push_back(name);
  ClearSoundNames();
  return names;
}

// Keeps the notices and their completions.
struct notice_screen_t : plovik::Interface::interface_t {
  std::shared_ptr<void> open_notice(plovik::core::core_t*, const std::string& text, completion_t done,
                                    double) override {
    notices.push_back(text);
    completions.push_back(std::move(done));
    return std::make_shared<int>(0);
  }
  std::vector<std::string> notices;
  std::vector<completion_t> completions;
};

struct party_io_t : viewer_io_t {
  int32_t apply_party_change(plovik::inputter::state_t&, const party_t& before,
                             const party_t& after) override {
    // A report adds two entries, the old party and then the new, so one report makes a list of
    // size two.
    applied.push_back(before);
    applied.push_back(after);
    return 0;
  }
  std::vector<party_t> applied;
};

// One listed row: what the row says and how it is drawn.
struct shown_row_t {
  std::string label;
  std::string count;
  uint32_t colour;
  bool enabled;
  friend bool operator==(const shown_row_t&, const shown_row_t&) = default;
  friend std::ostream& operator<<(std::ostream& os, const shown_row_t& r) {
    return os << "{\"" << r.label << "\", \"" << r.count << "\", " << std::hex << r.colour << std::dec << ", "
              << r.enabled << "}";
  }
};

class PartyMenus : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    party_io = std::make_shared<party_io_t>();
    io = party_io;
    link.io = party_io;
    // The records stand out of id order, so a list's order shows whether it follows this table.
    // 250 in a signed byte reads as 250 - 256 = -6.
    mount_tables({{"btUnit", fld0({unit(kC), unit(kA), unit(kB),
                                   unit(kE).set(plovik::data::unit_layout::valet_min_level, 250)})}});
    test_support::set_battle_texts({{0,
                                     {{15, {"Yes"}},
                                      {16, {"No"}},
                                      {25, {"none"}},
                                      {57, {"Back"}},
                                      {68, {"Party"}},
                                      {71, {"Party and valets"}},
                                      {91, {"OK", "ok help"}},
                                      {93, {"Keep"}},
                                      {94, {"Restore"}},
                                      {175, {"nobody"}},
                                      {189, {"Pick"}},
                                      {191, {"Add", "add help"}},
                                      {192, {"Replace"}},
                                      {193, {"Out", "out help"}},
                                      {227, {"Nothing changed"}},
                                      {228, {"Change?"}},
                                      {229, {"Changed"}}}},
                                    {1, {{kA, {"Ant"}}, {kB, {"Bee"}}, {kC, {"Cat"}}, {kD, {"Dog"}}}}});
    plovik::Interface::install_interface(&screen);
    ClearSoundNames();
    system = start();
    ASSERT_NE(system, nullptr);
    system->io = party_io;
  }
  void TearDown() override {
    command.reset();
    // `screen` is a member of the test, so the installed pointer has to be withdrawn before the
    // object goes.
    plovik::Interface::install_interface(nullptr);
    viewer_fixture_t::TearDown();
    ClearSoundNames();
  }

  // Valets A to D at levels 1 to 4; the party as given.
  static void recruit(const party_t& party, const std::vector<int32_t>& valets = {kA, kB, kC, kD}) {
    auto& map = plovik::data::valet_section().for_write();
    // A call replaces the whole roster. The party is written unchecked, so it may name a unit
    // outside the map, as the {kB, kE} case does.
    map.clear();
    for (int32_t id : valets) {
      plovik::data::valet_t valet;
      valet.unit_id = id;
      valet.level = valet.best_level = id - kA + 1;
      map[id] = valet;
    }
    plovik::data::party_for_write() = party;
  }

  std::shared_ptr<camp::itemlike_menu_t> top() {
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
  }

  // Opens the party menu by its command (68 or 71).
  std::shared_ptr<camp::itemlike_menu_t> open(int32_t command_id) {
    command = plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, chain_t{});
    plovik::inputter::state_t input;
    input.accept_input = true;
    camp::command_actions().at(command_id)(*command, input);
    EXPECT_FALSE(input.accept_input);
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
    return top();
  }

  static std::vector<shown_row_t> rows(widget_t& list) {
    std::vector<shown_row_t> out;
    list.for_each_item([&](any::CAny& value, menu2::CMenu2Item& text, menu2::CMenu2Item*) {
      // Rows backed by an object are asked for their own label and count; a row carrying a plain
      // number, such as back with 57, is written as "#57" and counts as enabled.
      if (const auto* row = value.get_if<camp::row_value_t>())
        out.push_back({row->first->label().to_std_string(), row->first->count_text().to_std_string(),
                       text.colors[0], row->second});
      else
        out.push_back({"#" + std::to_string(value.int64_value()), "", text.colors[0], true});
      return true;
    });
    return out;
  }

  // The row index listing `valet` (kTakeOut for the take-out row, 0 for the OK row).
  static int32_t row_of(widget_t& list, int32_t valet) {
    for (int32_t n = 0; n < static_cast<int32_t>(list.records.size()); ++n) {
      const auto* row = list.records[n].get_if<camp::row_value_t>();
      if (row && row->first->key()[0] == valet) return n;
    }
    return -1;
  }

  // The toolkit's word that `menu` is on top again once its child has gone.
  static void reactivate(camp::itemlike_menu_t& menu) {
    menu.widget->toolkit().on_top_changed(menu.widget->toolkit(), true);
  }
  static bool check_on_top() {
    return std::dynamic_pointer_cast<camp::party_check_menu_t>(camp::camp_menu_stack().back().lock()) !=
           nullptr;
  }

  static void decide_row(camp::itemlike_menu_t& menu, int32_t n) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu.widget->on_decided(input, menu.widget->text_cell(n), menu.widget->item_data(n), false);
  }
  static void back(camp::itemlike_menu_t& menu) {
    // Relies on the back row being the last record: in a list of five it decides row 4.
    decide_row(menu, static_cast<int32_t>(menu.widget->records.size()) - 1);
  }
  static void cancel(camp::itemlike_menu_t& menu) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu.cancel(input, false);
  }

  // Opens the position list of `place` from the party menu.
  std::shared_ptr<camp::itemlike_menu_t> open_place(camp::itemlike_menu_t& party_menu, int32_t place) {
    // The places are the first rows of the party menu, so a place number is also its row index.
    decide_row(party_menu, place);
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
    auto list = top();
    return list.get() != &party_menu ? list : nullptr;
  }

  std::shared_ptr<party_io_t> party_io;
  notice_screen_t screen;
  system_t* system = nullptr;
  std::shared_ptr<camp::command_menu_t> command;
};

TEST_F(PartyMenus, ThePlacesThenTheValetsOutsideThePartyThenOk) {
  struct case_t {
    int32_t command;
    party_t party;
    std::vector<shown_row_t> rows;
    int32_t visible;
  };
  // The count column shows a valet's level. `visible` works out as five rows for the three places,
  // OK and back, plus for 71 the valets less the party members: 5 + 4 - 2 = 7 in the last case,
  // where eight rows are listed because kE is no valet. kE has no text either, so its label ends
  // after the prefix.
  const case_t cases[] = {
      {68,
       {kB, kA},
       {{"1`{00}Bee", "2", kWhite, true},
        {"2`{00}Ant", "1", kWhite, true},
        {"3`{00}none", "", kWhite, true},
        {"OK", "", kGrey, true},
        {"#57", "", kWhite, true}},
       5},
      // The places after the first empty one cannot be chosen.
      {68,
       {kC},
       {{"1`{00}Cat", "3", kWhite, true},
        {"2`{00}none", "", kWhite, true},
        {"3`{00}none", "", kGrey, false},
        {"OK", "", kGrey, true},
        {"#57", "", kWhite, true}},
       5},
      // A member the valet map lacks shows its unit's level byte, signed.
      {71,
       {kB, kE},
       {{"1`{00}Bee", "2", kWhite, true},
        {"2`{00}", "-6", kWhite, true},
        {"3`{00}none", "", kWhite, true},
        {"{00}Ant", "1", kWhite, true},
        {"{00}Cat", "3", kWhite, true},
        {"{00}Dog", "4", kWhite, true},
        {"OK", "", kGrey, true},
        {"#57", "", kWhite, true}},
       7},
  };
  for (const case_t& c : cases) {
    recruit(c.party);
    auto menu = open(c.command);
    ASSERT_NE(menu, nullptr) << c.command;
    EXPECT_EQ(rows(*menu->widget), c.rows) << c.command;
    EXPECT_EQ(menu->plugin->visible_rows(), c.visible) << c.command;
    EXPECT_EQ(menu->plugin->title().to_std_string(), c.command == 68 ? "Party" : "Party and valets");
    menu->suicide();
  }
  // Five valets, two of them in the party: five rows and three more.
  recruit({kA, kB}, {kA, kB, kC, kD, kE});
  auto menu = open(71);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->plugin->visible_rows(), 8);
}

TEST_F(PartyMenus, ThePositionListOffersEveryValetAndTakesTheMemberOut) {
  recruit({kB, kA});
  auto menu = open(68);
  ASSERT_NE(menu, nullptr);

  auto place0 = open_place(*menu, 0);
  ASSERT_NE(place0, nullptr);
  EXPECT_EQ(menu->widget->text_cell(0)->colors[0], kGreen) << "the place whose list opened";
  EXPECT_EQ(place0->plugin->title().to_std_string(), "Replace");
  // Valets stand in the order of the unit table, C, A, B, with Dog, who has no record there, last;
  // the party menu lists them by id instead. Bee is green as the member at place 0, Ant is
  // coloured as the member at place 1.
  EXPECT_EQ(rows(*place0->widget), (std::vector<shown_row_t>{{"Cat", "3", kWhite, true},
                                                             {"Ant", "1", kMember, true},
                                                             {"Bee", "2", kGreen, true},
                                                             {"Dog", "4", kWhite, true},
                                                             {"Out", "", kWhite, true},
                                                             {"#57", "", kWhite, true}}));
  EXPECT_EQ(camp::cursor_cell(*place0->widget).row, 2) << "on the place's member";
  back(*place0);
  heard();
  reactivate(*menu);

  auto place2 = open_place(*menu, 2);
  ASSERT_NE(place2, nullptr);
  EXPECT_EQ(place2->plugin->title().to_std_string(), "Add");
  EXPECT_EQ(row_of(*place2->widget, kTakeOut), -1) << "nobody to take out";
  EXPECT_EQ(rows(*place2->widget).size(), 5u);

  // Without valets only the empty row and back.
  recruit({}, {});
  place2->rebuild();
  EXPECT_EQ(rows(*place2->widget),
            (std::vector<shown_row_t>{{"#174", "", 0xFFA0A0A0u, true}, {"#57", "", kWhite, true}}));
}

TEST_F(PartyMenus, ChoicesInThePositionListEditTheParty) {
  struct case_t {
    const char* what;
    party_t party;
    int32_t place;
    int32_t chosen;
    party_t after;
  };
  // Places stay without gaps: taking kA out of {kB, kA, kC} moves kC up. A valet already in the
  // party is moved, not doubled: kB chosen for place 2 of {kB, kA} leaves {kA}, then joins at the
  // end as {kA, kB}.
  const case_t cases[] = {
      {"fill the empty place", {kB, kA}, 2, kC, {kB, kA, kC}},
      {"swap with the member at another place", {kB, kA}, 0, kA, {kA, kB}},
      {"replace a member", {kB, kA}, 1, kD, {kB, kD}},
      {"the same member stays", {kB, kA}, 1, kA, {kB, kA}},
      {"a member chosen for the empty place moves to the end", {kB, kA}, 2, kB, {kA, kB}},
      {"take out", {kB, kA, kC}, 1, kTakeOut, {kB, kC}},
      {"fill the first place", {}, 0, kD, {kD}},
  };
  for (const case_t& c : cases) {
    recruit(c.party);
    auto menu = open(68);
    ASSERT_NE(menu, nullptr) << c.what;
    auto list = open_place(*menu, c.place);
    ASSERT_NE(list, nullptr) << c.what;
    decide_row(*list, row_of(*list->widget, c.chosen));
    EXPECT_EQ(plovik::data::party(), c.after) << c.what;
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"}) << c.what;
    EXPECT_EQ(list->widget, nullptr) << c.what << ": the list closes";
    reactivate(*menu);
    // The menu is built again with the change; OK lights up when the party differs.
    const auto listed = rows(*menu->widget);
    // Row 3 is OK, after the three places; command 68 lists no valets in between. The swap counts
    // as a change though the same members remain, so OK turns yellow there.
    EXPECT_EQ(listed[3].colour, c.after == c.party ? kGrey : kYellow) << c.what;
    menu->suicide();
  }

  // A place the party cannot take: nothing changes and the list stays.
  recruit({kB});
  auto menu = open(68);
  auto list = open_place(*menu, 0);
  ASSERT_NE(list, nullptr);
  // A row built by hand, as the menu does not let this place be chosen: with one member, place 1
  // is the first empty one and index 2 lies beyond it. The open list serves as the menu it acts
  // on.
  camp::party_in_menu_t::data_t far_place(system, camp::row_list(*list), kTakeOut, 2);
  menu2::CMenu2Item cell;
  EXPECT_EQ(far_place.decide(*list, cell, plovik::inputter::state_t{}, false), camp::kRefused);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_EQ(plovik::data::party(), (party_t{kB}));
}

TEST_F(PartyMenus, OkWithoutAChangeExplainsItselfAndLeavingUnchangedSkipsTheCheck) {
  recruit({kB, kA});
  auto menu = open(68);
  ASSERT_NE(menu, nullptr);
  // OK can be decided without a change, but it is refused with se003 and a notice, and the menu
  // stays.
  decide_row(*menu, 3);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  ASSERT_EQ(screen.notices, std::vector<std::string>{"Nothing changed"});
  EXPECT_NE(menu->widget, nullptr);
  // When the notice closes the list is built anew (here with a party changed meanwhile).
  ASSERT_TRUE(screen.completions[0]);
  // A party unlike the one at opening turns OK yellow, which shows that the completion itself
  // rebuilt the rows.
  plovik::data::party_for_write() = {kA};
  screen.completions[0]();
  ASSERT_NE(menu->widget, nullptr);
  EXPECT_EQ(rows(*menu->widget)[3].colour, kYellow);
  // Putting the opening party back makes the menu unchanged again, so back below closes it with no
  // check and no report.
  plovik::data::party_for_write() = {kB, kA};
  menu->rebuild();

  back(*menu);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
  EXPECT_EQ(menu->widget, nullptr);
  EXPECT_FALSE(check_on_top());
  EXPECT_TRUE(party_io->applied.empty());
}

TEST_F(PartyMenus, LeavingWithAChangeAsksTheCheck) {
  struct case_t {
    const char* what;
    bool by_ok;
    int64_t choice;  // in the check
    party_t party;   // afterwards
    bool applied;
    bool menu_open;  // the party menu is still there
  };
  const party_t before{kB, kA}, edited{kA, kB};
  // Both ways out reach the same check; by_ok sets which form it takes. Confirm and keep report
  // the change, restore puts the opening party back without a report, and 57 leaves the edit
  // standing with the party menu open.
  const case_t cases[] = {
      {"OK and confirm", true, 92, edited, true, false},
      {"OK then back to editing", true, 57, edited, false, true},
      {"cancel and keep", false, 93, edited, true, false},
      {"cancel and restore: the snapshot's order", false, 94, before, false, false},
      {"cancel then back to editing", false, 57, edited, false, true},
  };
  for (const case_t& c : cases) {
    party_io->applied.clear();
    heard();
    recruit(before);
    auto menu = open(c.by_ok ? 68 : 71);
    ASSERT_NE(menu, nullptr) << c.what;
    auto list = open_place(*menu, 0);
    ASSERT_NE(list, nullptr) << c.what;
    // Choosing kA, who stands at place 1, for place 0 swaps the two: {kB, kA} becomes {kA, kB},
    // which differs in order alone and is enough to bring up the check.
    decide_row(*list, row_of(*list->widget, kA));
    heard();
    reactivate(*menu);
    if (c.by_ok) {
      // Row 3 is OK because the by_ok cases open command 68; under 71 the valets outside the party
      // come first.
      decide_row(*menu, 3);
    } else {
      cancel(*menu);
    }
    EXPECT_EQ(heard(), std::vector<std::string>{c.by_ok ? "se001" : "se002"}) << c.what;
    auto check = std::dynamic_pointer_cast<camp::party_check_menu_t>(camp::camp_menu_stack().back().lock());
    ASSERT_NE(check, nullptr) << c.what;
    EXPECT_EQ(check->ok, c.by_ok) << c.what;
    EXPECT_EQ(check->before, before) << c.what;
    EXPECT_EQ(check->after, edited) << c.what;
    EXPECT_NE(menu->widget, nullptr) << c.what << ": the party menu waits";

    plovik::inputter::state_t input;
    input.accept_input = true;
    menu2::CMenu2Item cell;
    check->decide(cell, any::CAny(c.choice), input, true);
    EXPECT_EQ(plovik::data::party(), c.party) << c.what;
    EXPECT_EQ(!party_io->applied.empty(), c.applied) << c.what;
    if (c.applied) {
      EXPECT_EQ(party_io->applied, (std::vector<party_t>{before, edited})) << c.what;
    }
    EXPECT_EQ(menu->widget != nullptr, c.menu_open) << c.what;
    EXPECT_NE(command->widget, nullptr) << c.what;
    if (!c.menu_open) continue;

    // Back in the menu: editing again, and leaving asks once more.
    reactivate(*menu);
    const auto listed = rows(*menu->widget);
    // Counted from the end, since the valet rows of command 71 shift OK down; it is followed by
    // back alone.
    EXPECT_EQ(listed[listed.size() - 2], (shown_row_t{"OK", "", kYellow, true})) << c.what;
    cancel(*menu);
    auto again = std::dynamic_pointer_cast<camp::party_check_menu_t>(camp::camp_menu_stack().back().lock());
    ASSERT_NE(again, nullptr) << c.what;
    // An OK given before stepping back is not remembered: this time the menu was left by cancel,
    // so the check takes that form.
    EXPECT_FALSE(again->ok) << c.what;
    again->suicide();
    menu->suicide();
  }
}

TEST_F(PartyMenus, TheLeaveHookRunsOnceAndRestoresWhenTheListIsGone) {
  recruit({kB, kA});
  // The plugin takes the opening party when it is built, so recruit() has to come first and later
  // writes count as edits.
  camp::party_menu_t::plugin_t plugin(system, 0);
  plovik::inputter::state_t input;
  // Changed, never listed, left without OK: nobody to ask, so the old party returns.
  plovik::data::party_for_write() = {kA};
  EXPECT_EQ(plugin.after_action(input), camp::kEndThis);
  EXPECT_EQ(plovik::data::party(), (party_t{kB, kA}));
  EXPECT_EQ(*plugin.state, camp::party_menu_t::kLeft);
  // Already left: the hook does nothing more.
  plovik::data::party_for_write() = {kC};
  EXPECT_EQ(plugin.after_action(input), camp::kEndThis);
  EXPECT_EQ(plovik::data::party(), (party_t{kC}));

  // Confirmed with no list to open the check on: the change goes to the game state.
  *plugin.state = camp::party_menu_t::kConfirmed;
  EXPECT_EQ(plugin.after_action(input), camp::kStay);
  // The report pairs the party from construction with the live one, {kC}; the writes in between,
  // {kA} among them, leave no trace.
  EXPECT_EQ(party_io->applied, (std::vector<party_t>{{kB, kA}, {kC}}));
  EXPECT_EQ(plovik::data::party(), (party_t{kC}));
}

}  // namespace
}  // namespace camp_test
