// The kind of each effect code and the rows the resolution builds itself.
// Compiled on its own: it sees the message rule kind beside the battle text.
#include "battle/logic/kinds/kind_factory.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "battle/logic/attack/attack.h"
#include "battle/logic/capture/capture_kinds.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/displacement/displacement_kinds.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "battle/logic/map_alarm/map_alarm_kinds.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/recovery/recovery_kinds.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/summon/summon_kinds.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/zones_traps/message_kind.h"
#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "support/battle_fixture.h"

namespace kind_factory_test {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

// Which steps a kind takes part in besides applying to a target.
enum step : unsigned { kHit = 1, kBefore = 2, kAfter = 4 };

// A type test and a step mask side by side. The std::function erases the kind's class, so one map
// can hold a check for classes that have nothing in common but action_t.
struct expected_t {
  std::function<bool(const logic::action_t&)> is_kind;
  unsigned steps = 0;
};

// The cast also accepts a class derived from Kind, so a match proves "is a Kind", not the exact
// class. The mask defaults to 0, meaning that the kind implements none of the three step
// interfaces.
template <class Kind>
expected_t kind(unsigned steps = 0) {
  // The lambda captures nothing: Kind is fixed by the template instantiation, and the reference
  // cast goes through a pointer so that a mismatch gives null instead of throwing.
  return {[](const logic::action_t& made) { return dynamic_cast<const Kind*>(&made) != nullptr; }, steps};
}

// The codes with a kind; every other code from 0 to 70 has none.
std::map<int32_t, expected_t> kinds() {
  // The masks are compared for equality, so a kind that gains or loses a step interface fails the
  // sweep until its row here changes. Code 55, for instance, must show kBefore | kAfter = 2 | 4 =
  // 6, neither more nor less. Codes 60 and 64 are absent although the resolution builds rows of
  // those types: their kinds come from the other factory function.
  return {
      {2, kind<logic::attack_t>(kHit | kBefore)},
      {3, kind<logic::repair_t>()},
      {4, kind<logic::condition_t>(kHit)},
      {5, kind<logic::refresh_t>()},
      {6, kind<logic::balloon_t>()},
      {7, kind<logic::warp_t>(kBefore)},
      {8, kind<logic::level_t>(kHit)},
      {9, kind<logic::curse_t>(kHit)},
      {11, kind<logic::capture_t>(kHit)},
      {13, kind<logic::call_t>()},
      {14, kind<logic::refine_t>(kBefore)},
      {15, kind<logic::append_t>(kBefore)},
      {16, kind<logic::detector_t>(kBefore)},
      {17, kind<logic::retreat_t>(kBefore)},
      {18, kind<logic::cremation_t>(kBefore)},
      {19, kind<logic::remove_t>(kBefore)},
      {20, kind<logic::dash_t>(kBefore)},
      {21, kind<logic::knockback_t>(kAfter)},
      {22, kind<logic::combine_t>()},
      {23, kind<logic::oust_t>(kHit)},
      {24, kind<logic::mutant_t>()},
      {25, kind<logic::rev_log_t>()},
      {26, kind<logic::down_mtg_t>()},
      {27, kind<logic::forget_map_t>(kBefore)},
      {28, kind<logic::inflict_t>(kBefore)},
      {29, kind<logic::forget_item_t>()},
      {30, kind<logic::hit_t>(kHit)},
      {31, kind<logic::alert_t>(kBefore)},
      {32, kind<logic::drop_items_t>()},
      {34, kind<logic::sacrifice_t>()},
      {35, kind<logic::add_zone_t>(kHit)},
      {36, kind<logic::appraise_t>(kHit)},
      {37, kind<logic::steal_t>(kHit)},
      {38, kind<logic::req_step_t>()},
      {41, kind<logic::e_summon_t>()},
      {42, kind<logic::absorb_t>(kAfter)},
      {47, kind<logic::greed_t>()},
      {49, kind<logic::swap_t>()},
      {51, kind<logic::walk_t>(kBefore)},
      {52, kind<logic::dealert_t>(kBefore)},
      {53, kind<logic::recall_t>(kBefore)},
      {54, kind<logic::restorative_t>(kBefore)},
      {55, kind<logic::repos_valet_t>(kBefore | kAfter)},
      {56, kind<logic::loss_t>(kBefore)},
      {58, kind<logic::add_tp_t>(kAfter)},
      {59, kind<logic::add_trap_t>(kBefore)},
      {61, kind<logic::copy_conditions_t>()},
      {62, kind<logic::take_t>(kHit)},
      {63, kind<logic::add_trap_fr_t>(kBefore)},
      {65, kind<logic::usage_rate_t>()},
      {66, kind<logic::add_trap_ex_t>(kBefore)},
      {67, kind<logic::jamming_t>(kBefore)},
      {68, kind<logic::drop_equip_t>(kBefore)},
      {69, kind<logic::message_t>(kBefore)},
  };
}

// Owns the participant and the use that the made kinds refer to by plain address. The tests hold
// kinds as locals or temporaries, so these die before the fixture's members do.
class KindFactoryTest : public BattleTest {
 protected:
  // The base set-up has to come first, as it provides the mode the later checks compare with. The
  // participant comes last because it wraps a unit placed on the floor.
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    // A fatal failure here leaves SetUp at once, and gtest then skips the test body, so no test
    // runs with a null user_.
    ASSERT_TRUE(build_floor({"#####", "#111#", "#####"}));
    user_ = std::make_unique<logic::participant_t>(put_unit(unit_recipe_t().at({1, 1}).sides(1, 0)));
  }
  // The row id is the same for each code, so the effect code is the only input that varies. The
  // action is null, which means that building a kind must not need one; only applying it may.
  logic::kind_ptr make(int32_t code) {
    return logic::make_logic_action(nullptr, user_.get(), &use_, skill(skill_row_t(0x11000050).effect(code)),
                                    {});
  }
  // Held by pointer because it can only be built once SetUp has a unit to wrap.
  std::unique_ptr<logic::participant_t> user_;
  logic::use_t use_;
};

TEST_F(KindFactoryTest, CodesWithoutKindYieldNothingBesideTheTakingPartKinds) {
  // The negative code stands for input below the range: it must give null as well, not an
  // out-of-range lookup.
  for (int32_t code : {0, 1, 10, 12, 33, 39, 40, 43, 46, 48, 50, 57, 60, 64, 70, -5})
    EXPECT_EQ(make(code), nullptr) << "code " << code;
  // Codes 24 and 65 differ from the codes above in that they do yield an object. A caller that
  // tests for null would treat the two groups differently.
  const logic::kind_ptr mutant = make(24);
  const logic::kind_ptr usage = make(65);
  ASSERT_NE(mutant, nullptr);
  ASSERT_NE(usage, nullptr);
  EXPECT_NE(dynamic_cast<logic::mutant_t*>(mutant.get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::usage_rate_t*>(usage.get()), nullptr);
  // They take part without a hit test or a global step, and change nothing.
  EXPECT_EQ(dynamic_cast<logic::has_is_hit_t*>(mutant.get()), nullptr);
  EXPECT_EQ(dynamic_cast<logic::has_global_before_compute_t*>(usage.get()), nullptr);
  // make() hands over no mode, so this shows that the kind finds the running one by itself.
  EXPECT_EQ(mutant->system, mode_.get());
  EXPECT_EQ(mutant->user, user_.get());
  EXPECT_EQ(mutant->use, &use_);
}

TEST_F(KindFactoryTest, ConditionCodesAndTheResolutionsOwnConditionRows) {
  // The second argument is only a type tag: a typed null pointer whose pointee type decltype
  // recovers, and which is never dereferenced. A null kind gives false, so a code that makes
  // nothing fails the expectation without a crash.
  const auto is = [](const logic::kind_ptr& kind, auto* type) {
    return kind && dynamic_cast<std::remove_pointer_t<decltype(type)>*>(kind.get()) != nullptr;
  };
  EXPECT_TRUE(is(make(4), static_cast<logic::condition_t*>(nullptr)));
  EXPECT_TRUE(is(make(5), static_cast<logic::refresh_t*>(nullptr)));
  EXPECT_TRUE(is(make(6), static_cast<logic::balloon_t*>(nullptr)));
  EXPECT_TRUE(is(make(28), static_cast<logic::inflict_t*>(nullptr)));
  EXPECT_TRUE(is(make(47), static_cast<logic::greed_t*>(nullptr)));
  EXPECT_TRUE(is(make(61), static_cast<logic::copy_conditions_t*>(nullptr)));
  EXPECT_NE(dynamic_cast<logic::has_is_hit_t*>(make(4).get()), nullptr);
  // The resolution's rows: inflict before the targets, the follow-ups after them.
  const auto added = [&](plovik::data::skill_record_t row) {
    // This goes through the second factory function, the one for rows the resolution adds, with
    // the same user and use as make() passes.
    return logic::make_added_condition_kind(nullptr, user_.get(), &use_, row, {});
  };
  EXPECT_TRUE(is(added(logic::inflict_row()), static_cast<logic::inflict_t*>(nullptr)));
  EXPECT_TRUE(is(added(logic::bad_condition_row()), static_cast<logic::bad_condition_t*>(nullptr)));
  EXPECT_TRUE(is(added(logic::hug_row()), static_cast<logic::hug_condition_t*>(nullptr)));
  // Code 4 has a kind through make(), but an ordinary condition row is refused here: this factory
  // answers only to the resolution's own row types.
  EXPECT_EQ(added(skill(skill_row_t(0x11000051).effect(4))), nullptr);
  // The temporary kind lives until the end of the full expression, so the pointer from get() is
  // still valid while it is cast and compared.
  EXPECT_NE(dynamic_cast<logic::has_global_before_compute_t*>(added(logic::inflict_row()).get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::has_global_after_compute_t*>(added(logic::hug_row()).get()), nullptr);
}

// A plain TEST without the battle fixture: the rows must be available with no floor, unit or table
// set up by this test.
TEST(ResolverRows, OneRowPerKindBuiltOnceWithUnsetParameters) {
  // Function pointers instead of finished rows, so that the loop can call each builder twice and
  // compare the results.
  const struct {
    data::skill_record_t (*row)();
    int32_t type;
  } cases[] = {{&logic::inflict_row, 28}, {&logic::bad_condition_row, 60}, {&logic::hug_row, 64}};
  for (const auto& c : cases) {
    const data::skill_record_t row = c.row();
    EXPECT_EQ(row, c.row()) << "the same row every time";
    EXPECT_EQ(row.type(), c.type);
    EXPECT_EQ(row.id(), 0);
    // flags() counts from byte 76 of the row, so byte 80 is index 4 and byte 81, checked below, is
    // index 5.
    EXPECT_EQ(row.flags(80 - 76), 0x20);
    EXPECT_EQ(row.int_param(0), 0);
    // The first integer parameter is a real 0; only 1 to 4 carry the unset mark INT32_MIN.
    for (int n = 1; n < 5; ++n) EXPECT_EQ(row.int_param(n), INT32_MIN) << c.type << " int " << n;
    // The unset mark of the real parameters is a quiet NaN. A NaN is unequal even to itself, so
    // the bit pattern is compared instead of the float.
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(std::bit_cast<uint32_t>(row.real_param(n)), 0x7FC00000u) << c.type << " real " << n;
    EXPECT_EQ(row.flags(81 - 76), 0);
  }
}

TEST_F(KindFactoryTest, EveryCodeGivesTheKindOfItsRowOrNone) {
  const std::map<int32_t, expected_t> table = kinds();
  // Both ends are included, so each code from 0 to 70 is checked either against its row or for
  // null.
  for (int32_t code = 0; code <= 70; ++code) {
    const logic::kind_ptr made = make(code);
    const auto wanted = table.find(code);
    if (wanted == table.end()) {
      EXPECT_EQ(made, nullptr) << "code " << code << " has no kind";
      continue;
    }
    // Fatal, because the lines below dereference the kind.
    ASSERT_NE(made, nullptr) << "code " << code;
    EXPECT_TRUE(wanted->second.is_kind(*made)) << "code " << code << " made another kind";
    // Rebuilds the mask from the interfaces the object really implements. For code 55 the three
    // terms are 0, 2 and 4, which gives 6.
    const unsigned steps = (dynamic_cast<logic::has_is_hit_t*>(made.get()) ? kHit : 0u) |
                           (dynamic_cast<logic::has_global_before_compute_t*>(made.get()) ? kBefore : 0u) |
                           (dynamic_cast<logic::has_global_after_compute_t*>(made.get()) ? kAfter : 0u);
    EXPECT_EQ(steps, wanted->second.steps) << "code " << code;
    EXPECT_EQ(made->user, user_.get()) << "code " << code;
    EXPECT_EQ(made->use, &use_) << "code " << code;
    EXPECT_EQ(made->system, mode_.get()) << "code " << code;
  }
  // Codes around the range make nothing either.
  for (int32_t code : {-1, 71, 1000, INT32_MIN}) EXPECT_EQ(make(code), nullptr) << "code " << code;
}

TEST_F(KindFactoryTest, TheRoomTrapKindsShareTheirBase) {
  // A null kind would also give a null cast, so this line proves both that the code makes a kind
  // and that it has the shared base.
  for (int32_t code : {63, 66}) EXPECT_NE(dynamic_cast<logic::add_trap_b_t*>(make(code).get()), nullptr);
  // Code 59 places a trap kind too but stands outside that base; the sweep above shows separately
  // that it does make a kind.
  EXPECT_EQ(dynamic_cast<logic::add_trap_b_t*>(make(59).get()), nullptr);
  for (int32_t code : {31, 56}) EXPECT_NE(dynamic_cast<logic::global_bad_t*>(make(code).get()), nullptr);
}

}  // namespace kind_factory_test
