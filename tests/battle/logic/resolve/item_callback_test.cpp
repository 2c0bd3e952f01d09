// An item used through the battle's game-state interface completes with a
// callback by its record's sub-type: an appraisal logs the appraised item
// and names its kind on the floor, a pair item logs both items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/io/battle_io.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/presentation_link.h"
#include "battle/unit/litem.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_init.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "support/battle_screen_double.h"

// Declared at global scope on purpose: inside item_callback_test the same line would declare a
// different function.
void register_battle_logic();

namespace item_callback_test {

using namespace resolve_fixture;

constexpr int32_t kScroll = 0x05000020;  // sub-type 1: appraises
constexpr int32_t kPotion = 0x05000021;  // sub-type 3: a pair message
constexpr int32_t kGem = 0x05000022;     // the item worked on
constexpr uint8_t kAtOnce = 0x02;        // byte 83: resolved at once

// The sub-type set here selects the callback: 1 for the appraisal, 3 for the pair message. The gem
// has 0.
record_t item_race(int32_t id, uint8_t sub_type) {
  record_t row = battle_fixture::race_row(id, 1, 6);
  row.set(plovik::data::unit_layout::sub_type, sub_type);
  return row;
}

// SetUp replaces the fixture's unit by a real player unit and hooks run_orders, so an item used
// through io_ ends with its orders copied into played_. The tests then search the text of
// played_suborders() instead of watching a screen.
class ItemCallbackTest : public ResolveTest {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    world(
        {skill_row_t(kScroll).effect(1).flag(83, kAtOnce), skill_row_t(kPotion).effect(1).flag(83, kAtOnce)},
        {item_race(kScroll, 1), item_race(kPotion, 3), item_race(kGem, 0)});
    // world() sets texts of its own, so these must come after it or they would be replaced.
    test_support::set_battle_texts({{1, {{kGem, {"Gem"}}, {kScroll, {"Scroll"}}}},
                                    {2, {{130, {"It was <item>."}}, {134, {"<item> became <item2>."}}}}});
    register_battle_logic();
    // The player of the game-state interface is the battle's player unit.
    mode_->units.erase(player_->id());
    // The new unit takes the cell and facing of the one just erased, (4, 8) and 0, so the room
    // looks the same to the logic.
    const auto init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(kPlayerRace), 4, 8, 0,
        battle::unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    player_unit_ = std::make_shared<battle::unit::player_unit_t>(init);
    mode_->units[player_unit_->id()] = player_unit_;
    // Drops the reference to the unit that has been removed.
    mode_->player_ref.reset();
    mode_->screen.reset(new test_support::battle_screen_double_t());
    // The hook captures this fixture, so TearDown has to clear it before the fixture is gone.
    // Returning no node means that nothing is played.
    battle::presentation_table().run_orders = [this](plovik::Interface::interface_t&,
                                                     const battle::act::order_list_t& orders) {
      played_ = orders;
      return std::shared_ptr<plovik::driver::node_t>();
    };
    // The bag is shared between tests, so it is emptied to 20 places here and again in TearDown.
    plovik::data::bag_for_write().reset(20);
    io_ = std::make_shared<battle::io_t>(*mode_, nullptr);
  }
  void TearDown() override {
    // io_ was built on *mode_, so it is released before the base fixture tears down.
    io_.reset();
    battle::presentation_table().run_orders = nullptr;
    plovik::data::bag_for_write().reset(20);
    ResolveTest::TearDown();
  }

  static plovik::data::item_t item(int32_t id, bool identified) {
    // The second argument is the state of identification: 2 for a known item, 1 for an unknown
    // one.
    plovik::data::item_t made(id, identified ? 2 : 1);
    made.set_count(1);
    return made;
  }
  // What lies on the floor starts unidentified, so a test can tell whether using an item made it
  // known.
  std::shared_ptr<battle::unit::litem_t> lay(int32_t id, point_t cell) {
    const plovik::data::item_t lying = item(id, false);
    auto made = std::make_shared<battle::unit::litem_t>(battle::unit::litem_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), lying.unit, cell, lying));
    EXPECT_TRUE(mode_->add_lower(made));
    return made;
  }
  // The suborder lines of the played action, without its own line.
  std::string played_suborders() const {
    // Orders that are not actions are skipped, so an empty string means that no played action had
    // a suborder.
    std::string lines;
    for (const auto& order : played_)
      if (const auto* act = dynamic_cast<const battle::act::action_t*>(order.get()))
        lines += battle::act::dump_suborders(act->orders);
    return lines;
  }

  std::shared_ptr<battle::unit::player_unit_t> player_unit_;
  std::shared_ptr<battle::io_t> io_;
  battle::act::order_list_t played_;
  plovik::inputter::state_t menu_;
};

TEST_F(ItemCallbackTest, AnAppraisalLogsTheItemAndNamesItsKindOnTheFloor) {
  // insert() returns the place in the bag, which is the slot that use_item_with() takes.
  const int32_t scroll = static_cast<int32_t>(plovik::data::bag_for_write().insert(item(kScroll, true)));
  plovik::data::bag_for_write().insert(item(kGem, false));
  const auto near = lay(kGem, {2, 2});
  const auto other = lay(kPotion, {3, 2});
  // A separate, identified copy serves as the result of the appraisal. The gem in the bag and the
  // one on the floor both begin unknown.
  const plovik::data::item_t appraised = item(kGem, true);

  EXPECT_EQ(io_->use_item_with(scroll, menu_, nullptr, &appraised), 6);
  EXPECT_EQ(plovik::data::dungeon().get().appraisal.state_of(kGem),
            plovik::data::lazy_state_map_t::kIdentified);
  EXPECT_TRUE(near->item.is_identified()) << "the kind is known on the floor";
  EXPECT_FALSE(other->item.peek_identified()) << "another kind stays unknown";
  const std::string lines = played_suborders();
  // Message 130 with the item filled in; the brackets around Gem are the colour marks of the name.
  EXPECT_NE(lines.find("show_log_t<8> text=\"It was [ffff40]{00}Gem[].\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("footer_so unit=" + std::to_string(near->id()) + " text=\"{00}Gem\""),
            std::string::npos)
      << lines;
  // The potion on the floor is of another kind, so it must get no footer.
  EXPECT_EQ(lines.find("footer_so unit=" + std::to_string(other->id())), std::string::npos) << lines;
}

TEST_F(ItemCallbackTest, APairItemLogsBothItemsAndAnAppraisalWithoutATargetAddsNothing) {
  const int32_t potion = static_cast<int32_t>(plovik::data::bag_for_write().insert(item(kPotion, true)));
  const plovik::data::item_t before = item(kScroll, true), after = item(kGem, true);
  EXPECT_EQ(io_->use_item_with(potion, menu_, &before, &after), 6);
  // The first item passed fills <item> and the second fills <item2>, so swapping them would
  // reverse the sentence.
  EXPECT_NE(played_suborders().find("text=\"[ffff40]{00}Scroll[] became [ffff40]{00}Gem[].\""),
            std::string::npos)
      << played_suborders();

  // Emptied so that the lines of the pair item can't be taken for those of the next use.
  played_.clear();
  const int32_t scroll = static_cast<int32_t>(plovik::data::bag_for_write().insert(item(kScroll, true)));
  // Without an appraised item the use still completes with 6, but the callback has nothing to name
  // and logs nothing.
  EXPECT_EQ(io_->use_item_with(scroll, menu_, nullptr, nullptr), 6);
  EXPECT_EQ(played_suborders().find("show_log_t<8>"), std::string::npos) << played_suborders();
}

}  // namespace item_callback_test
