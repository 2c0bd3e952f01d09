/*
 * Tests the question asked when the party menu is left with a changed party: its rows, what a
 * choice does to the party, the menus and the sound, its key shortcuts, and the figures drawn for
 * the row under the cursor. open() first writes the edited party into the game state, so keeping
 * shows as the live party still equal to `after` and restoring as it turning back into `before`.
 * The check sits above `middle`, a child of the command menu, which lets the tests tell closing
 * one level from closing down to the commands.
 */
#include "camp/party_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "data/game_state.h"
#include "options_fixture.h"
#include "platform/dinput/dinput_keys.h"

namespace party_check_test {

using namespace camp_test;
namespace camp = plovik::camp;
using camp::party_check_menu_t;
using camp::party_t;

// The ids double as races: the check asks for a member's figure with the same number the party
// holds, so `races` can be compared with a party directly.
constexpr int32_t kKit = 101, kRue = 102, kOak = 103;

struct apply_t {
  party_t before, after;
};

// Outside a battle, but it keeps every party change handed to it.
struct party_io_t : plovik::data::io_t {
  int32_t apply_party_change(plovik::inputter::state_t&, const party_t& before,
                             const party_t& after) override {
    applied.push_back({before, after});
    return 0;
  }
  std::vector<apply_t> applied;
};

struct figure_t : plovik::Interface::puppet_t {
  void set_opacity(double value) override { last_alpha = value; }
  void draw() override {}
  double last_alpha = 1.0;
};

// Records notices as the camp's screen does and hands out figures it keeps.
struct figure_screen_t : recorded_screen_t {
  std::shared_ptr<plovik::Interface::puppet_t> load_puppet(plovik::core::core_t*, int32_t race,
                                                           const D3DXVECTOR2&, double, double) override {
    auto made = std::make_shared<figure_t>();
    races.push_back(race);
    made_figures.push_back(made);
    return made;
  }
  std::vector<int32_t> races;
  // Held weakly, so the recorder does not keep a figure alive: lock() succeeds just as long as
  // someone else, such as the check, still owns it.
  std::vector<std::weak_ptr<figure_t>> made_figures;
};

class PartyCheck : public options_fixture_t {
 protected:
  void SetUp() override {
    // The base goes first because it installs its own screen and texts and starts the camp; the
    // texts and screen set below then replace those.
    options_fixture_t::SetUp();
    plovik::data::reset_all();
    auto groups = texts();
    for (auto [id, text] : std::vector<std::pair<int32_t, std::string>>{{15, "Yes"},
                                                                        {16, "No"},
                                                                        {93, "Keep"},
                                                                        {94, "Restore"},
                                                                        {228, "Change the party?"},
                                                                        {229, "The party changed"}})
      groups[0][id] = {text};
    groups[1] = {{kKit, {"Kit"}}, {kRue, {"Rue"}}, {kOak, {"Oak"}}};
    test_support::set_battle_texts(groups);
    plovik::Interface::install_interface(&figures);
    system->io = io;
    middle = child_of(*command);
    ASSERT_NE(middle, nullptr);
  }
  void TearDown() override {
    middle.reset();
    options_fixture_t::TearDown();
    plovik::data::reset_all();
  }

  // The check above the middle list, the party as the player left it.
  std::shared_ptr<party_check_menu_t> open(const party_t& before, const party_t& after, bool ok) {
    plovik::data::party_for_write() = after;
    plovik::inputter::state_t input;
    input.accept_input = true;
    EXPECT_TRUE(camp::open_party_check(*middle, input, before, after, ok));
    EXPECT_FALSE(input.accept_input);
    auto check = std::dynamic_pointer_cast<party_check_menu_t>(camp::camp_menu_stack().back().lock());
    // Drops the sound of opening, so the next heard() reports the decision alone.
    heard();
    return check;
  }

  // Presses `key` alone in a new frame.
  bool press(party_check_menu_t& check, uint8_t key) {
    // With the previous frame cleared, the key counts as newly pressed. Requests are left in the
    // queue, so a true result may stem from an earlier press on the same check.
    std::fill(std::begin(input->keys_previous), std::end(input->keys_previous), 0);
    std::fill(std::begin(input->keys), std::end(input->keys), 0);
    input->keys[key] = 0x80;
    plovik::inputter::state_t state;
    state.accept_input = true;
    check.input(state);
    input->keys[key] = 0;
    return !check.widget->requests.empty();
  }

  std::shared_ptr<party_io_t> io = std::make_shared<party_io_t>();
  figure_screen_t figures;
  std::shared_ptr<test_menu_t> middle;
};

TEST_F(PartyCheck, TheChoicesFollowHowThePartyMenuWasLeft) {
  struct case_t {
    bool ok;
    std::vector<row_t> rows;
    int32_t cursor;
  };
  // After OK the cursor starts on Yes, row 0; otherwise on Restore, row 1. No and Back share the
  // value 57 and differ in their text.
  const case_t cases[] = {
      {true, {{92, "Yes", "", 0xFFFFFFFF}, {57, "No", "", 0xFFFFFFFF}}, 0},
      {false,
       {{93, "Keep", "", 0xFFFFFFFF}, {94, "Restore", "", 0xFFFFFFFF}, {57, "Back", "", 0xFFFFFFFF}},
       1},
  };
  for (const case_t& c : cases) {
    auto check = open({kKit}, {kRue}, c.ok);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(rows(*check->widget), c.rows) << c.ok;
    EXPECT_EQ(camp::cursor_cell(*check->widget).row, c.cursor) << c.ok;
    const menu2::CMenu2Item* header = check->widget->toolkit().GetColumnHeader(0);
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->text.find(c.ok ? "Change the party?" : "The party changed"), std::string::npos);
    EXPECT_EQ(header->colors[0], 0xFF00FFFFu);
    check->suicide();
  }
}

TEST_F(PartyCheck, DecisionsSetThePartyAndCloseBackToTheCommands) {
  const party_t before{kKit, kRue}, after{kOak, kKit, kRue};
  struct case_t {
    bool ok;
    int64_t choice;
    party_t party;
    bool applied;
    const char* sound;
    bool middle_open;  // back to the party menu, or everything above the commands ends
  };
  // 92 and 93 keep the edited party and report it, 94 puts `before` back and reports nothing, and
  // 57 closes the check alone. 15 is the value of no row: it is refused with se003 and leaves the
  // check open.
  const case_t cases[] = {
      {true, 92, after, true, "se001", false},  {true, 57, after, false, "se002", true},
      {false, 93, after, true, "se001", false}, {false, 94, before, false, "se001", false},
      {false, 57, after, false, "se002", true}, {false, 15, after, false, "se003", true},
  };
  for (const case_t& c : cases) {
    const std::string where = std::to_string(c.ok) + " " + std::to_string(c.choice);
    io->applied.clear();
    // A choice that ended everything above the commands took the middle menu with it, so the next
    // case needs a new one to open the check on.
    if (!middle->widget) middle = child_of(*command);
    auto check = open(before, after, c.ok);
    ASSERT_NE(check, nullptr) << where;
    decide(*check, c.choice);
    EXPECT_EQ(plovik::data::party(), c.party) << where;
    EXPECT_EQ(heard(), std::vector<std::string>{c.sound}) << where;
    ASSERT_EQ(io->applied.size(), c.applied ? 1u : 0u) << where;
    if (c.applied) {
      EXPECT_EQ(io->applied[0].before, before) << where;
      EXPECT_EQ(io->applied[0].after, after) << where;
    }
    EXPECT_EQ(middle->widget != nullptr, c.middle_open) << where;
    EXPECT_EQ(check->widget != nullptr, c.choice == 15) << where;
    EXPECT_NE(command->widget, nullptr) << where;
    if (check->widget) check->suicide();
  }
}

TEST_F(PartyCheck, CancelLeavesThePartyAsItIs) {
  auto check = open({kKit}, {kRue, kKit}, false);
  ASSERT_NE(check, nullptr);
  plovik::inputter::state_t input;
  input.accept_input = true;
  check->cancel(input, true);
  EXPECT_EQ(check->widget, nullptr);
  EXPECT_NE(middle->widget, nullptr);
  // Cancelling steps back to editing and does not restore: the edited order {kRue, kKit} stays.
  EXPECT_EQ(plovik::data::party(), (party_t{kRue, kKit}));
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
}

TEST_F(PartyCheck, YRAndNDecideOrCancelWhileTheCheckIsInFront) {
  constexpr int32_t kNone = -2, kCancel = -1;
  struct case_t {
    bool ok;
    uint8_t key;
    int32_t request;  // the row decided, kCancel or kNone
  };
  const case_t cases[] = {
      {true, DIK_Y, 0},  {true, DIK_R, kNone}, {true, DIK_N, kCancel},  {true, DIK_A, kNone},
      {false, DIK_Y, 0}, {false, DIK_R, 1},    {false, DIK_N, kCancel},
  };
  for (const case_t& c : cases) {
    auto check = open({kKit}, {kRue}, c.ok);
    ASSERT_NE(check, nullptr);
    const std::string where = std::to_string(c.ok) + " key " + std::to_string(c.key);
    EXPECT_EQ(press(*check, c.key), c.request != kNone) << where;
    if (c.request != kNone) {
      ASSERT_EQ(check->widget->requests.size(), 1u) << where;
      // The key does not decide on the spot but queues a request on the list: code 19 with the row
      // index, or code 20 with INT_MIN for a cancel. R without OK gives 19 and 1, the Restore row.
      const auto& sent = check->widget->requests.front();
      EXPECT_EQ(sent.code, c.request == kCancel ? 20 : 19) << where;
      EXPECT_EQ(sent.argument, c.request == kCancel ? INT_MIN : c.request) << where;
    }
    check->suicide();
  }

  // A key held since the last frame, input already taken, or another list in front: nothing.
  auto check = open({kKit}, {kRue}, false);
  input->keys[DIK_Y] = input->keys_previous[DIK_Y] = 0x80;
  plovik::inputter::state_t state;
  state.accept_input = true;
  check->input(state);
  input->keys[DIK_Y] = input->keys_previous[DIK_Y] = 0;
  state.accept_input = false;
  input->keys[DIK_Y] = 0x80;
  check->input(state);
  input->keys[DIK_Y] = 0;
  EXPECT_TRUE(check->widget->requests.empty());
  // press() supplies free input and a newly pressed key, so here the list opened in front is the
  // one thing that can hold the key back.
  auto front = child_of(*command);
  ASSERT_NE(front, nullptr);
  EXPECT_FALSE(press(*check, DIK_Y));
  front->suicide();
}

TEST_F(PartyCheck, TheCursorListsThePartyAChoiceLeadsToWithItsFigures) {
  const party_t before{kRue, kKit}, after{kOak};
  auto check = open(before, after, false);
  ASSERT_NE(check, nullptr);
  const auto move_to = [&](int64_t payload) {
    // The handles own the pages, so the texts are read before the lambda returns and lets them go.
    handles_t handles;
    const any::CAny row(payload);
    check->cursor_moved(&row, handles);
    return page_texts(handles);
  };

  // The restore row: the old party in its order, with a placeholder figure.
  figures.races.clear();
  figures.made_figures.clear();
  // Three places are listed whatever the party's size here: two members leave one "none" and one
  // figure of race 1, a single member leaves two.
  EXPECT_EQ(move_to(94), (std::vector<std::string>{"Restore", "Rue", "Kit", "none"}));
  EXPECT_EQ(figures.races, (std::vector<int32_t>{kRue, kKit, 1}));
  ASSERT_EQ(check->shown_figures.size(), 3u);

  figures.races.clear();
  EXPECT_EQ(move_to(93), (std::vector<std::string>{"Keep", "Oak", "none", "none"}));
  EXPECT_EQ(figures.races, (std::vector<int32_t>{kOak, 1, 1}));
  // The old party's figures fade out, still held.
  for (int32_t race : {kRue, kKit}) {
    auto kept = check->leaving_figures.find(gameid::RACE_ID{race});
    ASSERT_NE(kept, check->leaving_figures.end()) << race;
  }
  // `made_figures` was not cleared along with `races` before the second move, so entries 0 and 1
  // are still Rue and Kit from the first.
  for (size_t i = 0; i < 2; ++i) {
    auto figure = figures.made_figures[i].lock();
    ASSERT_NE(figure, nullptr) << i;
    EXPECT_EQ(figure->last_alpha, 0.0) << i;
  }

  // Back: its help, and no figures shown.
  figures.races.clear();
  EXPECT_EQ(move_to(57), (std::vector<std::string>{"Back", "back help"}));
  EXPECT_TRUE(figures.races.empty());
  EXPECT_TRUE(check->shown_figures.empty());
  EXPECT_TRUE(check->leaving_figures.contains(gameid::RACE_ID{kOak}));

  // No row: the figures go without a page.
  move_to(94);
  handles_t handles;
  // The move to 94 just before put figures back on show, so finding none afterwards is the work of
  // the null row.
  check->cursor_moved(nullptr, handles);
  EXPECT_TRUE(handles.empty());
  EXPECT_TRUE(check->shown_figures.empty());
}

}  // namespace
