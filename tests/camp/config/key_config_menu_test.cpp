/*
 * Tests the two menus of the key configuration: the choice of a device and the list of that
 * device's actions. open creates either one under the command menu, and top returns the node at
 * the back of the menu stack, which is how a test finds the child that a decision opened.
 * Restoring the defaults runs through the recorded screen: it keeps the question's answer callback
 * and the notice's completion, and the test calls them by hand. The fixture's configuration counts
 * its saves.
 */
#include "camp/config/key_config_menu.h"

#include <gtest/gtest.h>

#include "../options_fixture.h"
#include "camp/config/key_reception.h"

namespace key_config_menu_test {

using namespace camp_test;
namespace camp = plovik::camp;
using plovik::battle::key_binding_t;
using plovik::battle::key_config_t;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class KeyConfigMenu : public options_fixture_t {
 protected:
  // The extra arguments go ahead of the system and the chain, so open<kc_targets_menu_t>(1) passes
  // 1 as the device; key_config_menu_t takes none.
  template <class Menu, class... Args>
  std::shared_ptr<Menu> open(Args... args) {
    std::shared_ptr<Menu> made;
    plovik::inputter::state_t input;
    command->open_child(input, [&](const chain_t& chain) {
      made = plovik::pre_shared::make_pre_shared<Menu>(args..., *system, chain);
      return made;
    });
    return made;
  }
  std::shared_ptr<camp::menu_node_t> top() { return camp::camp_menu_stack().back().lock(); }
};

TEST_F(KeyConfigMenu, DeviceMenuOpensTheActionListAndItsBackRowCloses) {
  auto menu = open<camp::key_config_menu_t>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(
      rows(*menu->widget),
      (std::vector<row_t>{{1, "Keyboard", "", kWhite}, {2, "Pad", "", kWhite}, {-1, "Back", "", kWhite}}));
  EXPECT_EQ(menu->config, &config) << "the process-wide configuration";

  decide(*menu, 2);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  auto list = std::dynamic_pointer_cast<camp::kc_targets_menu_t>(top());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->device, 2);
  EXPECT_EQ(rows(*menu->widget)[1].colour, 0xFF40FF80u);
  list->suicide();
  list.reset();

  // The menu can expire only when the test gives up its own reference; the temporary from lock()
  // lasts for the call.
  std::weak_ptr<camp::key_config_menu_t> watch = menu;
  menu.reset();
  decide(*watch.lock(), -1);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"}) << "the back row's value is -1, not 57";
  EXPECT_TRUE(watch.expired());
}

TEST_F(KeyConfigMenu, ActionListsShowEachDevicesActionsWithTheirKeys) {
  config.bindings[1].key = 0x2A;  // action 2 on left Shift
  config.bindings[7].button = 2;  // action 7 on pad button 1
  auto keyboard = open<camp::kc_targets_menu_t>(1);
  ASSERT_NE(keyboard, nullptr);
  const auto keys = rows(*keyboard->widget);
  // There are 31 action rows, followed by the defaults row at index 31 and the back row at 32.
  ASSERT_EQ(keys.size(), 33u);
  EXPECT_EQ(keys[0], (row_t{2, "", "Shift", kWhite}));
  EXPECT_EQ(keys[2], (row_t{51, "", "none", kWhite})) << "no name for the up key";
  EXPECT_EQ(keys[3], (row_t{50, "", "Left", kWhite}));
  EXPECT_EQ(keys[13], (row_t{6, "Menu", "Space", kWhite}));
  EXPECT_EQ(keys[20], (row_t{13, "Quick 3", "none", kWhite})) << "an action without a key";
  EXPECT_EQ(keys[31], (row_t{INT32_MIN, "Defaults", "", kWhite}));
  EXPECT_EQ(keys[32], (row_t{0, "Back", "", kWhite}));

  auto pad = open<camp::kc_targets_menu_t>(2);
  ASSERT_NE(pad, nullptr);
  const auto buttons = rows(*pad->widget);
  std::vector<int32_t> actions;
  for (const row_t& r : buttons) actions.push_back(r.value);
  // The pad lists 13 actions and no directions, which have no button. INT32_MIN marks the defaults
  // row and 0 the back row, so neither can be mistaken for an action.
  EXPECT_EQ(actions, (std::vector<int32_t>{2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, INT32_MIN, 0}));
  EXPECT_EQ(buttons[0].right, "A");
  // The binding stores 2, one more than the pad's button 1, and that button is the one named B.
  EXPECT_EQ(buttons[6].right, "B") << "no pad open: the names as they are";
  EXPECT_EQ(buttons[12].right, "none");

  // With a pad open its kind names the buttons.
  input->device_flags |= DIAPP_PAD;
  // The names are put into the rows when they are built, so the flag shows only after a rebuild.
  // An action without a button still reads none.
  pad->rebuild();
  EXPECT_EQ(rows(*pad->widget)[6].right, "pad:B");
  EXPECT_EQ(rows(*pad->widget)[12].right, "none");
}

TEST_F(KeyConfigMenu, TheBalloonExplainsDevicesActionsAndTheTwoLastRows) {
  auto menu = open<camp::key_config_menu_t>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(help_at(*menu, -1), (std::vector<std::string>{"Back", "back help"}));
  EXPECT_EQ(help_at(*menu, 1), (std::vector<std::string>{"Keyboard"}));
  // There is no device 3, so there is no row to explain.
  EXPECT_TRUE(help_at(*menu, 3).empty());
  auto list = open<camp::kc_targets_menu_t>(1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(help_at(*list, INT32_MIN), (std::vector<std::string>{"Defaults"}));
  EXPECT_EQ(help_at(*list, 6), (std::vector<std::string>{"Menu"}));
  // In this list the back row's value is 0, while the device menu uses -1.
  EXPECT_EQ(help_at(*list, 0), (std::vector<std::string>{"Back", "back help"}));
}

TEST_F(KeyConfigMenu, RestoringOneDeviceAsksThenCopiesItsDefaultsSavesAndTells) {
  struct case_t {
    int32_t device;
    bool yes;
  };
  for (const case_t c : {case_t{1, true}, {2, true}, {1, false}, {2, false}}) {
    // The fill values 0x22 and 9 show afterwards which half of a binding was copied. The save
    // count and the screen start afresh too, so answers[0] and completions[0] belong to this pass.
    for (auto& b : config.bindings) b = {0x22, 9};
    config.directions = {0, 0};
    config.saves = 0;
    screen = recorded_screen_t();
    auto list = open<camp::kc_targets_menu_t>(c.device);
    ASSERT_NE(list, nullptr);
    // Drops the sounds of opening the list, leaving just the one of the decision.
    heard();
    decide(*list, INT32_MIN);
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
    ASSERT_EQ(screen.questions,
              std::vector<std::string>{c.device == 1 ? "restore Keyboard?" : "restore Pad?"});
    // Up to here only the question has been asked; the configuration changes, or stays, when this
    // callback gets its answer.
    screen.answers[0](c.yes);

    const key_config_t defaults;
    // A yes for device 1 replaces the keys and leaves each button at 9; a yes for device 2
    // replaces the buttons and leaves each key at 0x22. A no leaves both and saves nothing.
    for (size_t i = 0; i < config.bindings.size(); ++i) {
      const bool keys = c.yes && c.device == 1, buttons = c.yes && c.device == 2;
      EXPECT_EQ(config.bindings[i].key, keys ? defaults.bindings[i].key : 0x22) << c.device << c.yes << i;
      EXPECT_EQ(config.bindings[i].button, buttons ? defaults.bindings[i].button : 9)
          << c.device << c.yes << i;
    }
    EXPECT_EQ(config.saves, c.yes ? 1 : 0);
    if (c.yes) {
      EXPECT_EQ(screen.notices,
                std::vector<std::string>{c.device == 1 ? "Keyboard restored" : "Pad restored"});
      // The first row is action 2, whose default key is Enter and whose default button is A. It is
      // read without a rebuild by the test, so the list has to refresh itself.
      EXPECT_EQ(rows(*list->widget)[0].right, c.device == 1 ? "Enter" : "A") << "the list shows the defaults";
      screen.completions[0]();
    } else {
      EXPECT_TRUE(screen.notices.empty());
    }
    // Closed by hand, since the next pass opens another list under the same command menu.
    list->suicide();
  }
}

TEST_F(KeyConfigMenu, ActionRowsOpenTheReceptionAndBackCloses) {
  auto list = open<camp::kc_targets_menu_t>(1);
  ASSERT_NE(list, nullptr);
  decide(*list, 7);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  // The reception gets its device from the list and its action from the value of the decided row.
  auto reception = std::dynamic_pointer_cast<camp::kc_reception_node_t>(top());
  ASSERT_NE(reception, nullptr);
  EXPECT_EQ(reception->device, 1);
  EXPECT_EQ(reception->action, 7);
  reception->suicide();
  reception.reset();

  std::weak_ptr<camp::kc_targets_menu_t> watch = list;
  list.reset();
  decide(*watch.lock(), 0);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
  EXPECT_TRUE(watch.expired());
}

}  // namespace
