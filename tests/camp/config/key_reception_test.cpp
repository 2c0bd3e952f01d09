/*
 * Tests the node that waits for a key or a pad button and binds it to one action. press and
 * press_buttons each play one input sub-step: they write the device state and call the node's
 * input, which clears accept_input when it takes the step. A binding or Escape ends the capture
 * and closes the node, while a refused key leaves it waiting. One test goes the whole way from the
 * options menu and sends the step through the system's inputters instead.
 */
#include "camp/config/key_reception.h"

#include <gtest/gtest.h>

#include <vector>

#include "../options_fixture.h"
#include "camp/config/config_menu.h"
#include "platform/dinput/dinput.h"

namespace key_reception_test {

using namespace camp_test;
namespace camp = plovik::camp;
using plovik::battle::key_binding_t;

class KeyReception : public options_fixture_t {
 protected:
  std::shared_ptr<camp::kc_reception_node_t> open(int32_t device, int32_t action) {
    std::shared_ptr<camp::kc_reception_node_t> made;
    plovik::inputter::state_t state;
    command->open_child(state, [&](const chain_t& chain) {
      made = plovik::pre_shared::make_pre_shared<camp::kc_reception_node_t>(*system, chain, device, action);
      return made;
    });
    // Drops the sounds of opening, so the cases compare only those of the capture.
    heard();
    return made;
  }
  // One input sub-step in which `keys` went down.
  bool press(camp::kc_reception_node_t& node, const std::vector<int>& keys) {
    // With the previous state at zero, the keys set below count as newly pushed and not as held.
    std::fill(std::begin(input->keys_previous), std::end(input->keys_previous), 0);
    std::fill(std::begin(input->keys), std::end(input->keys), 0);
    for (int k : keys) input->keys[k] = 0x80;
    plovik::inputter::state_t state;
    state.accept_input = true;
    node.input(state);
    // True means the node took the step, since the flag was set just before the call.
    return !state.accept_input;
  }
  bool press_buttons(camp::kc_reception_node_t& node, const std::vector<int>& buttons) {
    // As for the keys, a cleared previous state makes each listed button a new push. The numbers
    // are indexes into rgbButtons, starting at 0.
    input->pad_previous = {};
    input->pad_state = {};
    for (int b : buttons) input->pad_state.js.rgbButtons[b] = 0x80;
    plovik::inputter::state_t state;
    state.accept_input = true;
    node.input(state);
    return !state.accept_input;
  }
};

TEST_F(KeyReception, PressedKeysBindTheActionAndTakeTheKeyFromTheActionsSharingIt) {
  struct case_t {
    const char* what;
    int32_t action;
    std::vector<int> keys;
    uint8_t bound;                 // the action's key afterwards
    std::vector<int32_t> cleared;  // actions left without a key
    std::vector<std::string> sounds;
    std::vector<std::string> notices;
    bool closed;
    int saves;
  };
  // Keys are tried in the order of their codes. Alt, 0x38, is refused with a notice, and Space,
  // 0x39, after it still binds; Return, 0x1C, comes before Space and wins. Escape ends the capture
  // even when Space went down in the same step, and the action keeps 0xC7. Space is action 6's
  // default, so binding it to action 7 leaves 6 with key 0.
  const case_t cases[] = {
      {"Space to an action when the menu uses it", 7, {DIK_SPACE}, DIK_SPACE, {6}, {"se001"}, {}, true, 1},
      {"right Shift stores left Shift", 7, {DIK_RSHIFT}, DIK_LSHIFT, {}, {"se001"}, {}, true, 1},
      {"Escape leaves without a change", 7, {DIK_ESCAPE, DIK_SPACE}, 0xC7, {}, {"se002"}, {}, true, 0},
      {"a refused key below an accepted one",
       7,
       {DIK_LMENU, DIK_SPACE},
       DIK_SPACE,
       {6},
       {"se001", "se003"},
       {"Alt cannot be used"},
       true,
       1},
      {"only a refused key: capturing goes on",
       7,
       {DIK_LMENU},
       0xC7,
       {},
       {"se003"},
       {"Alt cannot be used"},
       false,
       0},
      {"the lowest accepted key wins", 8, {DIK_RETURN, DIK_SPACE}, DIK_RETURN, {}, {"se001"}, {}, true, 1},
  };
  for (const case_t& c : cases) {
    // Each case needs the default bindings and a save count of 0, because the case before may have
    // moved keys.
    config = counted_key_config_t();
    screen = recorded_screen_t();
    auto node = open(1, c.action);
    ASSERT_NE(node, nullptr) << c.what;
    std::weak_ptr<camp::kc_reception_node_t> watch = node;
    node.reset();
    // The node may close itself inside input; the temporary from lock() keeps it alive until press
    // returns, and only then can watch expire.
    const bool taken = press(*watch.lock(), c.keys);
    EXPECT_EQ(taken, c.closed) << c.what;
    EXPECT_EQ(watch.expired(), c.closed) << c.what;
    EXPECT_EQ(config.binding(c.action)->key, c.bound) << c.what;
    for (int32_t other : c.cleared) EXPECT_EQ(config.binding(other)->key, 0) << c.what << " " << other;
    EXPECT_EQ(heard(), c.sounds) << c.what;
    EXPECT_EQ(screen.notices, c.notices) << c.what;
    EXPECT_EQ(config.saves, c.saves) << c.what;
    // The case with only a refused key leaves its node open, and it has to go before the next one
    // is opened.
    if (auto left = watch.lock()) left->suicide();
  }
}

TEST_F(KeyReception, PadButtonsBindAndTheClearRowRemovesThem) {
  auto node = open(2, 7);
  ASSERT_NE(node, nullptr);
  std::weak_ptr<camp::kc_reception_node_t> watch = node;
  // The sign of the row's value tells whether there is something to clear: -83 is the grey row,
  // which answers with se003, and 83 the one that works.
  EXPECT_EQ(rows(*node->widget)[0], (row_t{-83, "Clear", "", 0xFF808080u})) << "no button yet: a grey row";
  decide(*node, -83);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});

  // Button 2 is the menu's: it loses it.
  node.reset();
  EXPECT_TRUE(press_buttons(*watch.lock(), {2}));
  EXPECT_TRUE(watch.expired());
  // Button 2 is stored as 2 + 1 = 3. Action 6 had that value and drops to 0, while action 3 keeps
  // its own 3.
  EXPECT_EQ(config.binding(7)->button, 3);
  EXPECT_EQ(config.binding(6)->button, 0);
  EXPECT_EQ(config.binding(3)->button, 3) << "the first group shares it by design";
  EXPECT_EQ(config.saves, 1);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});

  // Opened anew, now that the action has a button, so the clear row is white and its value
  // positive.
  node = open(2, 7);
  watch = node;
  EXPECT_EQ(rows(*node->widget)[0], (row_t{83, "Clear", "", 0xFFFFFFFFu}));
  node.reset();
  decide(*watch.lock(), 83);
  EXPECT_TRUE(watch.expired());
  // Clearing on the pad touches the button half of the binding and counts as a save of its own,
  // the second one.
  EXPECT_EQ(config.binding(7)->button, 0);
  EXPECT_EQ(config.binding(7)->key, 0xC7) << "the keyboard keeps its key";
  EXPECT_EQ(config.saves, 2);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});

  // Button 0 stores 1.
  node = open(2, 13);
  EXPECT_TRUE(press_buttons(*node, {0}));
  EXPECT_EQ(config.binding(13)->button, 1);
  EXPECT_EQ(config.saves, 3);
}

TEST_F(KeyReception, TheListStartsOnBackAndTakesNoKeysWhileKeysAreCaptured) {
  auto node = open(1, 7);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(rows(*node->widget),
            (std::vector<row_t>{{83, "Clear", "", 0xFFFFFFFFu}, {57, "Back", "", 0xFFFFFFFFu}}));
  // Row indexes start at 0, so 1 is the second row, Back.
  EXPECT_EQ(node->widget->pending_row, 1) << "the cursor goes to the back row";

  plovik::inputter::state_t state;
  // With the last argument false the filter claims the key and turns code 5 into -1, so the list
  // does not act on a key meant for the binding. With true it returns false and leaves the 5 for
  // the list.
  int32_t code = 5;
  bool repeat = false;
  EXPECT_TRUE(node->widget->user_filter(state, node->widget->toolkit(), code, repeat, false));
  EXPECT_EQ(code, -1);
  code = 5;
  EXPECT_FALSE(node->widget->user_filter(state, node->widget->toolkit(), code, repeat, true));
  EXPECT_EQ(code, 5);

  // A keyboard decision (flag false) is ignored; a click decides.
  decide(*node, 83, false);
  EXPECT_EQ(config.binding(7)->key, 0xC7);
  EXPECT_TRUE(heard().empty());
  std::weak_ptr<camp::kc_reception_node_t> watch = node;
  node.reset();
  // The same row with the flag true removes the key, saves once and closes the node.
  decide(*watch.lock(), 83, true);
  EXPECT_EQ(config.binding(7)->key, 0);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(config.saves, 1);
}

TEST_F(KeyReception, TheActionsHelpStaysUntilTheCursorFirstReachesTheClearRow) {
  // A changed copy of the fixture's texts, with help of its own for action 7 at [4][7]. It has to
  // be installed before the node opens, since the help is already on the page then.
  test_support::battle_texts_t more = texts();
  more[4][7] = {"Radar back", "Turns the radar back"};
  test_support::set_battle_texts(more);
  auto node = open(1, 7);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(page_texts({node->help_page}), (std::vector<std::string>{"Radar back", "Turns the radar back"}));
  // The order of these calls matters. The list starts on Back, so reaching 57 at first must not
  // replace the action's help; after a visit to the clear row, the same 57 shows the help of Back.
  EXPECT_TRUE(help_at(*node, 57).empty()) << "the action's own help stays";
  EXPECT_EQ(help_at(*node, 83), (std::vector<std::string>{"Clear"}));
  EXPECT_EQ(help_at(*node, 57), (std::vector<std::string>{"Back", "back help"}));
  EXPECT_EQ(help_at(*node, -83), (std::vector<std::string>{"Clear"})) << "the sign is ignored";
}

// From the options menu down to the reception, as the player goes: Space,
// the menu's key, pressed for the radar goes to the radar and the menu loses it.
TEST_F(KeyReception, ThePlayerRebindsAKeyFromTheOptionsMenu) {
  std::shared_ptr<camp::config_menu_t> options;
  plovik::inputter::state_t state;
  command->open_child(state, [&](const chain_t& chain) {
    options = camp::open_config_menu(*system, chain);
    return options;
  });
  ASSERT_NE(options, nullptr);
  const auto top = [] { return camp::camp_menu_stack().back().lock(); };
  decide(*options, 80);
  auto devices = std::dynamic_pointer_cast<camp::key_config_menu_t>(top());
  ASSERT_NE(devices, nullptr);
  decide(*devices, 1);
  auto actions = std::dynamic_pointer_cast<camp::kc_targets_menu_t>(top());
  ASSERT_NE(actions, nullptr);
  decide(*actions, 7);
  // Held weakly from the start, so that it can expire when the reception closes itself during the
  // dispatch.
  std::weak_ptr<camp::kc_reception_node_t> reception =
      std::dynamic_pointer_cast<camp::kc_reception_node_t>(top());
  ASSERT_FALSE(reception.expired());
  // Three decisions were made, one in each menu, and se001 is expected as a single entry.
  EXPECT_EQ(heard(), (std::vector<std::string>{"se001"}));

  // The camp's receivers take the sub-step's keys: the reception first.
  input->keys[DIK_SPACE] = 0x80;
  plovik::inputter::state_t step;
  step.accept_input = true;
  system->inputters->dispatch(step);
  EXPECT_FALSE(step.accept_input);
  EXPECT_TRUE(reception.expired());
  EXPECT_EQ(config.binding(7)->key, DIK_SPACE);
  EXPECT_EQ(config.binding(6)->key, 0);
  EXPECT_EQ(config.saves, 1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"se001"}));

  // The rows are built again before they are read. Action 6 at index 13 now shows none, and the
  // row after it has taken over Space.
  actions->rebuild();
  const auto listed = rows(*actions->widget);
  EXPECT_EQ(listed[13], (row_t{6, "Menu", "none", 0xFFFFFFFFu}));
  EXPECT_EQ(listed[14].right, "Space");
}

TEST_F(KeyReception, InputAlreadyTakenOrAListInFrontLeavesTheKeysAlone) {
  auto node = open(1, 7);
  ASSERT_NE(node, nullptr);
  input->keys[DIK_SPACE] = 0x80;
  plovik::inputter::state_t state;
  // A step that another receiver has already taken arrives with the flag false, and the node must
  // not bind its keys.
  state.accept_input = false;
  node->input(state);
  EXPECT_EQ(config.binding(7)->key, 0xC7);

  // A second child of the command menu now stands in front of the node. The step stays untaken, so
  // press returns false and the key remains 0xC7.
  auto front = child_of(*command);
  ASSERT_NE(front, nullptr);
  EXPECT_FALSE(press(*node, {DIK_SPACE}));
  EXPECT_EQ(config.binding(7)->key, 0xC7);
  front->suicide();
}

}  // namespace
