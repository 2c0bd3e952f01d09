/*
 * Tests the lists that pick a bag item as the target of another item: appraising, refining or
 * adding an append, transferring to storage, and swapping with an item on the floor. A provider
 * made for the using item fills the list and marks which rows are enabled; deciding a row changes
 * the bag and asks the recording game state to use the item. The tests follow indices closely,
 * because removing a target can move the using item. Sort mode 0 is required throughout, so that
 * row numbers equal bag indices.
 */
#include "camp/menus/target_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../belongings_fixture.h"
#include "app/app_globals.h"
#include "camp/menus/command_menu.h"
#include "data/battle/btText.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace camp_test {
namespace target_lists_test {

using camp::target_list_t;

// Stores the ids as text at the time of the call, so nothing here depends on how long the target
// item lives.
struct recorded_presenter_t : camp::item_use_presenter_t {
  void present(int32_t item_id, int32_t unit_id, const item_t& target) override {
    shown.push_back(std::to_string(item_id) + " " + std::to_string(unit_id) + " " +
                    std::to_string(target.id));
  }
  std::vector<std::string> shown;
};

class TargetLists : public belongings_fixture_t {
 protected:
  // The sort mode is a global setting, so its old value is kept and put back in TearDown. The
  // presenter is registered by address and must be unregistered before this fixture is destroyed.
  void SetUp() override {
    belongings_fixture_t::SetUp();
    saved_sort_mode = AppSettings.BtlSortMode;
    AppSettings.BtlSortMode = 0;  // no sort row: row n is the bag's item n
    camp::install_item_use_presenter(&presenter);
  }
  void TearDown() override {
    camp::install_item_use_presenter(nullptr);
    AppSettings.BtlSortMode = saved_sort_mode;
    belongings_fixture_t::TearDown();
  }

  // Opens the list `kind` for the bag's item `id` (index hint `index`).
  std::shared_ptr<camp::itemlike_menu_t> open_for(target_list_t kind, int32_t id, int32_t index = 0) {
    return open_list(camp::make_target_plugin(kind, *system, id, index));
  }
  // Whether each row was listed enabled.
  static std::vector<bool> enabled(widget_t& widget) {
    std::vector<bool> out;
    for (const any::CAny& value : widget.records)
      if (const auto* row = value.get_if<camp::row_value_t>()) out.push_back(row->second);
    return out;
  }
  // Decides the row `n` of `menu` directly (also a disabled one).
  static int32_t decide(camp::itemlike_menu_t& menu, int32_t n) {
    const auto* row = menu.widget->item_data(n)->get_if<camp::row_value_t>();
    if (!row) return INT_MIN;
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu2::CMenu2Item cell;
    return row->first->decide(menu, cell, input, false);
  }

  int32_t saved_sort_mode = 2;
  recorded_presenter_t presenter;
};

TEST_F(TargetLists, TheUsingItemIsFoundFromItsHintThenFromTheStart) {
  fill_bag({made(kHerb), made(kLens), made(kPotion), made(kLens)});
  struct case_t {
    int32_t id, hint;
    std::pair<bool, int32_t> found;
  };
  // The bag is herb 0, lens 1, potion 2, lens 3. Searching for a lens from 2 finds 3; a herb from
  // 2 is not found ahead, so the search restarts and gives 0. Hint 9 lies past the end and also
  // falls back to the start.
  const case_t cases[] = {
      {kLens, 0, {true, 1}}, {kLens, 2, {true, 3}},  {kHerb, 2, {true, 0}},
      {kLens, 9, {true, 1}}, {kGem, 0, {false, -1}},
  };
  for (const case_t& c : cases)
    EXPECT_EQ((camp::using_item_ref_t{c.id, c.hint, nullptr}.find()), c.found) << c.id << " " << c.hint;
  const camp::using_item_ref_t lying{kGem, 0, std::make_shared<item_t>(made(kGem))};
  // An item lying on the floor counts as found but has no place in the bag, hence true together
  // with -1.
  EXPECT_EQ(lying.find(), (std::pair<bool, int32_t>{true, -1}));
}

TEST_F(TargetLists, AnItemsSubTypeChoosesItsList) {
  struct case_t {
    int32_t id;
    bool battle;
    target_list_t list;
  };
  // The battle state matters as well as the item: the same hone leads to the extra list outside a
  // battle and to no list inside one.
  const case_t cases[] = {
      {kLens, false, target_list_t::kAppraise},   {kGem, true, target_list_t::kExtra},
      {kHone, false, target_list_t::kExtra},      {kHone, true, target_list_t::kNone},
      {kCourier, true, target_list_t::kTransfer}, {kHerb, false, target_list_t::kNone},
      {kSword, false, target_list_t::kNone},      {kMystery, false, target_list_t::kNone},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(camp::target_list_of(made(c.id), c.battle), c.list) << c.id << " " << c.battle;
}

TEST_F(TargetLists, ProvidersNameTheUsingItemAndSitBesideTheCommandsWhenOpenedById) {
  camp::appraise_menu_t::plugin_t by_id(system, kLens, 3);
  camp::appraise_menu_t::plugin_t lying(system, std::make_shared<item_t>(made(kCourier)));
  EXPECT_EQ(by_id.title().to_std_string(), "Lens");
  EXPECT_EQ(lying.title().to_std_string(), "Courier");
  // With a left edge of 100 and a width of 300, the list opened by id sits at 100 + 68 = 168,
  // beside the commands; the one for a lying item sits at 100 + 300 - 7 = 393.
  EXPECT_FLOAT_EQ(by_id.place_x(100, 300, -7), 168);
  EXPECT_FLOAT_EQ(lying.place_x(100, 300, -7), 393);
  EXPECT_TRUE(by_id.sort_keys().empty());
  EXPECT_FALSE(by_id.assign_shortcuts());
  EXPECT_TRUE(by_id.rebuild_on_switch());

  // Command 105 opens the appraisal list from the command menu, 68 pixels right of it.
  auto commands = plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, chain_t{});
  ASSERT_NE(commands->widget, nullptr);
  plovik::inputter::state_t input;
  input.accept_input = true;
  heard();
  camp::command_actions().at(105)(*commands, input);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  auto opened = top<camp::itemlike_menu_t>();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->position.x, static_cast<int32_t>(commands->widget->position.x) + 68);
  // The provider's type shows which list was opened; the stack's top only shows that it is some
  // item list.
  auto* plugin = dynamic_cast<camp::appraise_menu_t::plugin_t*>(opened->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->using_item.id, 0x6200008);
}

// Appraisal identifies the target only when the use goes through: a refused
// use leaves the target as it was.
TEST_F(TargetLists, AppraisalIdentifiesTheTargetOnlyWhenTheUseIsAccepted) {
  fill_bag({made(kLens, 2), unknown(kMystery), made(kHerb, 3)});
  auto menu = open_for(target_list_t::kAppraise, kLens);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(enabled(*menu->widget), (std::vector<bool>{false, true, false}));
  // The whole flag byte is kept, so the refused use is checked for other changed bits too and not
  // just for the identified one.
  const uint8_t flags_before = plovik::data::bag()[1].flags;

  heard();
  EXPECT_EQ(decide(*menu, 1), -1);  // the camp refuses a use without a state before
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_EQ(plovik::data::bag()[1].flags, flags_before);
  EXPECT_FALSE(plovik::data::bag()[1].peek_identified());
  ASSERT_EQ(bag_io->targets.size(), 1u);
  // The state was handed an identified item while the bag's own stayed unknown, so the appraisal
  // works on a copy and is written back only after the use is accepted.
  EXPECT_TRUE(bag_io->targets[0].peek_identified());  // the use saw the appraised target

  bag_io->use_answer = camp::kRebuild;
  EXPECT_EQ(decide(*menu, 1), camp::kRebuild);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_TRUE(plovik::data::bag()[1].peek_identified());
  EXPECT_EQ(bag_io->calls, (std::vector<std::string>{"use 0 target", "use 0 target"}));
}

TEST_F(TargetLists, RefiningRaisesALevelOrAddsAnAppendAndConsumesTheItem) {
  item_t low = made(kSword, 0);
  item_t high = made(kSword, 0);
  // A hone adds up to 5 levels with 99 as the ceiling: 0 becomes 5, 97 gains only 2, and 99 gains
  // nothing, so its row is disabled.
  high.set_level(97);
  item_t capped = made(kSword, 0);
  capped.set_level(99);
  fill_bag({made(kHone, 2), low, high, capped, made(kHerb)});
  auto menu = open_for(target_list_t::kExtra, kHone);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(enabled(*menu->widget), (std::vector<bool>{false, true, true, false, false}));

  // The status shows the level the row would reach: the mode is minus the gain.
  struct mode_case_t {
    int32_t row, mode;
  };
  // The modes follow from those gains: -5, -2, and 1 for the capped sword. The starting value 3 is
  // overwritten in all three cases.
  for (const mode_case_t& c : {mode_case_t{1, -5}, mode_case_t{2, -2}, mode_case_t{3, 1}}) {
    const auto* row = menu->widget->item_data(c.row)->get_if<camp::row_value_t>();
    ASSERT_NE(row, nullptr);
    int32_t mode = 3;
    row->first->adjust_mode(mode);
    EXPECT_EQ(mode, c.mode) << c.row;
  }

  heard();
  EXPECT_EQ(decide(*menu, 1), camp::kRebuild);  // one of two hones used
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(plovik::data::bag()[1].level(), 5);
  EXPECT_EQ(plovik::data::bag()[0].count(), 1);
  // Unlike appraisal, refining also passes the state of the target before the change, which is why
  // the logged call contains "before".
  EXPECT_EQ(bag_io->calls, std::vector<std::string>{"use 0 before target"});

  // The gem adds its append to a weapon; the last gem is used up.
  fill_bag({made(kHerb), made(kSword, 0), made(kGem, 1)});
  auto gems = open_for(target_list_t::kExtra, kGem, 2);
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(enabled(*gems->widget), (std::vector<bool>{false, true, false}));
  // The answer differs from the hone's because this was the last gem: with the using item gone
  // there is no list to rebuild, so the menus return to the first level.
  EXPECT_EQ(decide(*gems, 1), camp::kBackToFirstLevel);
  EXPECT_TRUE(plovik::data::bag()[1].has_append(kAppend));
  EXPECT_EQ(bag_ids(), (std::vector<int32_t>{kHerb, kSword}));
}

TEST_F(TargetLists, TransferRowsAreEnabledOnlyInABattleAndNeverForTheLastUsingItem) {
  struct case_t {
    const char* what;
    bool battle;
    int32_t couriers;
    std::vector<bool> rows;
  };
  // The courier is row 1. With one left it cannot send itself, so only its own row is off; with
  // two, one can carry the other. Outside a battle the stack does not help and all rows are off.
  const case_t cases[] = {
      {"outside a battle", false, 2, {false, false, false}},
      {"single courier", true, 1, {true, false, true}},
      {"stack of couriers", true, 2, {true, true, true}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({made(kHerb, 3), made(kCourier, c.couriers), made(kSword, 0)});
    bag_io->battle = c.battle;
    auto menu = open_for(target_list_t::kTransfer, kCourier, 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(enabled(*menu->widget), c.rows);
    plovik::inputter::state_t input;
    // Closes the list so that the next case, with a refilled bag, does not open on top of it.
    menu->close(input, camp::kEndThis);
  }
}

TEST_F(TargetLists, ATransferMovesTheTargetToTheStorageAndUsesTheCourierWhereItNowStands) {
  fill_bag({made(kSword, 0), made(kCourier, 2), made(kHerb, 3)});
  bag_io->battle = true;
  bag_io->use_answer = camp::kRebuild;
  auto menu = open_for(target_list_t::kTransfer, kCourier, 1);
  ASSERT_NE(menu, nullptr);
  heard();
  EXPECT_EQ(decide(*menu, 0), camp::kRebuild);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(bag_ids(), (std::vector<int32_t>{kCourier, kHerb}));
  ASSERT_EQ(plovik::data::storage().size(), 1u);
  EXPECT_EQ(plovik::data::storage()[0].id, kSword);
  // The sword stood before the courier: the courier is used at index 0.
  EXPECT_EQ(bag_io->calls, std::vector<std::string>{"use 0 target"});
  EXPECT_EQ(presenter.shown,
            std::vector<std::string>{std::to_string(kCourier) + " 1 " + std::to_string(kSword)});

  // One herb of the stack: the herbs stay, so nothing moves up.
  bag_io->calls.clear();
  // Row 1 now acts on the herbs, which moved up with the courier. One of three is sent, so 2
  // remain and the courier keeps index 0.
  EXPECT_EQ(decide(*menu, 1), camp::kRebuild);
  EXPECT_EQ(plovik::data::bag()[1].count(), 2);
  EXPECT_EQ(bag_io->calls, std::vector<std::string>{"use 0 target"});

  // A full storage explains itself and closes the camp's menus (the
  // courier now first in the bag, a kind the storage does not hold yet).
  plovik::data::storage_for_write().limit = 2;
  bag_io->calls.clear();
  EXPECT_EQ(decide(*menu, 0), camp::kCloseCamp);
  EXPECT_EQ(bag_io->messages, std::vector<std::string>{"storage full"});
  EXPECT_TRUE(bag_io->calls.empty());
}

// The row is disabled outside a battle, so the helper decides it directly. The only herb leaves
// the bag, which moves the courier from 1 to 0, and the result goes to the log and not to the
// presenter.
TEST_F(TargetLists, OutsideABattleATransferIsWrittenToTheLog) {
  plovik::battle::texts().reset();
  fill_bag({made(kHerb, 1), made(kCourier, 1)});
  auto menu = open_for(target_list_t::kTransfer, kCourier, 1);
  ASSERT_NE(menu, nullptr);
  bag_io->use_answer = camp::kBackToCommands;
  EXPECT_EQ(decide(*menu, 0), camp::kBackToCommands);
  EXPECT_EQ(bag_io->logged.size(), 1u);
  EXPECT_TRUE(presenter.shown.empty());
  EXPECT_EQ(bag_io->calls, std::vector<std::string>{"use 0 target"});
}

TEST_F(TargetLists, TheSwapListAsksTheGameStateForEachBagItem) {
  fill_bag({made(kHerb), made(kSword, 0)});
  auto lying = std::make_shared<item_t>(made(kPotion, 1));
  // Index 1 is the one bag item the state accepts for a swap, so only the sword's row is enabled.
  bag_io->swappable = 1;
  auto menu = open_list(std::make_unique<camp::swap_menu_t::plugin_t>(system, lying));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(enabled(*menu->widget), (std::vector<bool>{false, true}));
  // The swap has an answer of its own, apart from use_answer, and it is handed back unchanged. The
  // logged call names the lying item's id and then the bag index, and no use is recorded.
  bag_io->answer = camp::kBackToCommands;
  heard();
  EXPECT_EQ(decide(*menu, 1), camp::kBackToCommands);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(bag_io->calls, std::vector<std::string>{"swap " + std::to_string(kPotion) + " 1"});
}

}  // namespace
}  // namespace camp_test
