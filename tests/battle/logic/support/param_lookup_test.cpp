// Parameter lookups by situation: a table member gives the entry of the
// situation's count or the default past its end, a number member the same
// number whatever the situation; and the small makers of removal orders.
#include "battle/logic/support/param_lookup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/dead_to_hide_like.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/orders/orders.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/ltrap.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

namespace param_lookup_test {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kWarpTrap = 0x01000800;   // record type 4
constexpr int32_t kOtherTrap = 0x01000801;  // record type 3

// {"rate": [10, 20, 30], "flat": 7.5, "word": "x", "mixed": [1, "two", 3]}
std::vector<uint8_t> parameters() {
  // An object is written as alternating keys and values, so each scalar member takes two calls:
  // put_string for the key, then a put for the value.
  pdlWriter w(pdlWriter::object_root);
  {
    // The inner block ends the array writer's life before the next key goes to the outer writer.
    auto rate = w.open_keyed_array("rate");
    rate.put_int(10);
    rate.put_int(20);
    rate.put_int(30);
  }
  w.put_string("flat");
  w.put_double(7.5);
  w.put_string("word");
  w.put_string("x");
  {
    auto mixed = w.open_keyed_array("mixed");
    mixed.put_int(1);
    mixed.put_string("two");
    mixed.put_int(3);
  }
  return w.finish();
}

// Gives each test the decoded parameter document and unit records for the two trap races, on top
// of the battle set up by the base fixture.
class ParamLookupTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // add_trap looks its race up in these records, so both traps need a row here; the last number
    // of each row is the record type that the trap counts depend on.
    set_tables({}, {}, {}, {race_row(kWarpTrap, 1, 4), race_row(kOtherTrap, 1, 3)});
    bytes = parameters();
    // Decoded from the member, not from the temporary that parameters() returns, because the
    // document goes on pointing into the bytes.
    document = pdl_decode_range(bytes, false);
  }
  // Puts a trap straight into the battle's lowers, without any order. Every trap lands on cell (3,
  // 3), so the counts don't depend on where they lie; shown sets ext, which separates clear traps
  // from hidden ones.
  void add_trap(int32_t race, bool shown) {
    auto trap = std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race), {3, 3}, 0));
    trap->ext = shown;
    mode_->lowers.add(trap);
  }
  std::vector<uint8_t> bytes;  // the document's scalars point into them
  // Declared after the bytes, so it is destroyed before them.
  pdlValue document;
};

TEST_F(ParamLookupTest, TableMembersAreIndexedAndFallBackPastTheirEnd) {
  struct case_t {
    const char* name;
    size_t index;
    double expected;
  };
  // Three entries make index 3 the first past the end. A string gives the default both as a member
  // and as an array entry, while its neighbours stay readable: "mixed" fails at 1 but gives 3 at
  // 2. A plain number ignores the index, even 9.
  const std::vector<case_t> cases = {
      {"rate", 0, 10.0}, {"rate", 2, 30.0}, {"rate", 3, -1.0},  {"rate", 5, -1.0}, {"flat", 0, 7.5},
      {"flat", 9, 7.5},  {"word", 0, -1.0}, {"mixed", 1, -1.0}, {"mixed", 2, 3.0}, {"absent", 0, -1.0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.index));
    EXPECT_DOUBLE_EQ(logic::param_at(document, c.name, -1.0, c.index), c.expected);
  }
  EXPECT_DOUBLE_EQ(logic::param_at(pdlValue(), "rate", -1.0, 0), -1.0) << "no document";
}

// The default of -1 appears nowhere in the document, so it shows plainly when a lookup ran past
// the end. With entries 10, 20 and 30, the result also tells which index the situation produced:
// 0, 1 or 2.
TEST_F(ParamLookupTest, SituationsPickTheIndex) {
  auto player = put_unit(unit_recipe_t().at({0, 0}).sides(1, 0));
  auto valet = put_unit(unit_recipe_t().at({1, 0}).sides(2, 0));
  // Were this unit counted, its side would have three members, index 3 would be past the end, and
  // the checks for the valet would give -1 instead of 30.
  put_unit(unit_recipe_t().at({1, 1}).sides(2, 0).hp(0.5));  // fallen: not counted
  auto foe = put_unit(unit_recipe_t().at({2, 0}).sides(0, 1));
  auto far_foe = put_unit(unit_recipe_t().at({5, 3}).sides(0, 1));
  auto bystander = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0));
  // Distance: 1 cell away gives entry 1, 5 cells away is past the end.
  EXPECT_DOUBLE_EQ(logic::param_by_distance(document, "rate", -1.0, *valet), 20.0);
  // The player is at distance 0 from itself, which picks the first entry.
  EXPECT_DOUBLE_EQ(logic::param_by_distance(document, "rate", -1.0, *player), 10.0);
  EXPECT_DOUBLE_EQ(logic::param_by_distance(document, "rate", -1.0, *far_foe), -1.0);
  // Sides: two living units on the player's side and two on the other.
  EXPECT_DOUBLE_EQ(logic::param_by_side_count(document, "rate", -1.0, *valet), 30.0);
  EXPECT_DOUBLE_EQ(logic::param_by_side_count(document, "rate", -1.0, *foe), 30.0);
  // A unit on neither side counts 0, so it gets the first entry and not the default.
  EXPECT_DOUBLE_EQ(logic::param_by_side_count(document, "rate", -1.0, *bystander), 10.0);
  // Traps: only record type 4 counts; the clear ones are those not hidden.
  add_trap(kWarpTrap, true);
  add_trap(kWarpTrap, false);
  add_trap(kOtherTrap, true);
  // Two traps of type 4 give index 2, hence 30. Counting the third trap as well would give index 3
  // and the default.
  EXPECT_DOUBLE_EQ(logic::param_by_traps(document, "rate", -1.0, *foe), 30.0);
  // Of the two, only the one with ext set is clear, so the index is 1.
  EXPECT_DOUBLE_EQ(logic::param_by_clear_traps(document, "rate", -1.0, *foe), 20.0);
  // A number member whatever the situation.
  for (auto* subject : {player.get(), foe.get(), far_foe.get(), bystander.get()}) {
    EXPECT_DOUBLE_EQ(logic::param_by_distance(document, "flat", -1.0, *subject), 7.5);
    EXPECT_DOUBLE_EQ(logic::param_by_side_count(document, "flat", -1.0, *subject), 7.5);
    EXPECT_DOUBLE_EQ(logic::param_by_traps(document, "flat", -1.0, *subject), 7.5);
  }
}

// With no player to measure from, the distance is taken as 0: the result is the first entry, 10,
// and neither the default nor something based on the foe's own cell.
TEST_F(ParamLookupTest, DistanceIsZeroWithoutAPlayer) {
  auto foe = put_unit(unit_recipe_t().at({5, 3}).sides(0, 1));
  EXPECT_DOUBLE_EQ(logic::param_by_distance(document, "rate", -1.0, *foe), 10.0);
}

// One form takes the id and race from the unit, the other gets them as separate arguments.
// Comparing the dumps compares every field that the dump prints.
TEST_F(ParamLookupTest, BothDeadToHideLikeFormsMakeTheSameOrder) {
  auto foe = put_unit(unit_recipe_t().at({2, 0}).sides(0, 1));
  const auto from_unit = act::make_dead_to_hide_like_t({}, *foe, true, false, 0.5, 1);
  const auto from_fields = act::make_dead_to_hide_like_t({}, foe->id(), foe->race, true, false, 0.5, 1);
  // Stops the test on a null order, since both are dereferenced below.
  ASSERT_TRUE(from_unit && from_fields);
  const std::string id = std::to_string(foe->id());
  // The empty context prints as the bare unit id after "@=". The remaining arguments show up as
  // sync, at_once=0, delay=0.5 and layer=1.
  EXPECT_EQ(act::dump_order(*from_unit), "dead_to_hide_like_t @=" + id + " sync layer=1 unit=" + id +
                                             " race=" + std::to_string(race_of_size(1)) +
                                             " at_once=0 delay=0.5");
  EXPECT_EQ(act::dump_order(*from_unit), act::dump_order(*from_fields));
  const auto with_context = act::make_dead_to_hide_like_t({7, foe->id()}, *foe, true, true, 0.25, 2);
  // rfind with position 0 can match only at the start, so a result of 0 means the dump begins with
  // this text. The context now prints as a pair, 7 and the unit's id; the rest of the line is left
  // unchecked.
  EXPECT_EQ(act::dump_order(*with_context).rfind("dead_to_hide_like_t @=[7," + id + "] sync layer=2 ", 0),
            0u);
  EXPECT_EQ(with_context->carried, 1);
}

TEST_F(ParamLookupTest, EraseActorsIsAppendedToTheAction) {
  auto foe = put_unit(unit_recipe_t().at({2, 0}).sides(0, 1));
  act::action_t use(act::user_t(*foe, false, false), nullptr, false, skill(skill_row_t(0x10800003)),
                    data::skill_record_t{});
  // The order joins the action's own list, and the whole dump is compared, so an additional
  // suborder would fail the test. The last two arguments come out as flag=1 and smoke=2.
  use.push_erase_actors(foe->id(), nullptr, true, 2);
  EXPECT_EQ(act::dump_suborders(use.orders),
            "  erase_actors_t units=[" + std::to_string(foe->id()) + "] flag=1 smoke=2\n");
}

TEST_F(ParamLookupTest, TouchingTheResultMarksItForTheNextSave) {
  plovik::data::result_section().load_bytes(std::vector<uint8_t>{0x00});
  // Makes sure the section starts out present; otherwise the check after the touch would prove
  // nothing.
  ASSERT_TRUE(plovik::data::result_section().present);
  plovik::data::touch_result();
  EXPECT_FALSE(plovik::data::result_section().present);
  // Touching drops present but leaves parsed set, so the two flags must be read separately.
  EXPECT_TRUE(plovik::data::result_section().parsed);
  // The section is shared beyond this test, so it is reset at the end.
  plovik::data::result_section().reset();
}

}  // namespace param_lookup_test
