// The condition tests' fixture: the resolution's room with condition
// records and their passive rows, the condition hooks installed, and an act
// action with participants for calling the kinds directly.
#pragma once

#include <memory>
#include <vector>

#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/conditions/condition_services.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/rules_link.h"
#include "data/dungeon.h"
#include "data/tables.h"

namespace condition_fixture {

using namespace resolve_fixture;
namespace data = plovik::data;
using L = data::condition_layout;

constexpr int32_t kCharm = 0x24000001;
constexpr int32_t kSlow = 0x24000008;
constexpr int32_t kPlain = 0x24000003;  // messages 44 / 45, end 46
constexpr int32_t kStatKind = 1;        // a harmless passive kind for the condition's rows

// A condition record with the same {min, max} pair for every rank and
// variant and the two side bonuses.
inline record_t condition(int32_t id, int16_t min, int16_t max, int8_t same = 0, int8_t other = 0,
                          uint8_t flags42 = 0, uint8_t flags43 = 0) {
  record_t r = battle_fixture::condition_row(id, flags42, flags43);
  for (size_t n = 0; n < 12; n += 2) r.set(L::duration, min, n).set(L::duration, max, n + 1);
  r.set(L::same_side_turns, same).set(L::other_side_turns, other);
  return r;
}

// A passive row granted by the condition (kind 1 with no effect).
inline record_t granted(int32_t id) { return battle_fixture::passive_row(id, kStatKind); }

class ConditionTest : public ResolveTest {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    saved_hooks_ = logic::resolve_hooks();
    logic::register_condition_services(battle::rules_table());
  }
  void TearDown() override {
    logic::resolve_hooks() = saved_hooks_;
    ResolveTest::TearDown();
  }

  // An act action of `row` by the player with participants for the player and `target`.
  void begin(data::skill_record_t row, const std::shared_ptr<test_unit_t>& target) {
    act_ = std::make_shared<battle::act::action_t>(battle::act::user_t(*player_, false, false), nullptr, true,
                                                   row, data::skill_record_t{});
    user_ = std::make_unique<logic::participant_t>(player_);
    target_ = std::make_unique<logic::participant_t>(target);
    use_ = std::make_unique<logic::use_t>(row, std::weak_ptr<battle::unit::unit_t>{}, 0);
  }
  // The remaining turns of the unit's entries of the condition (one per row).
  static std::vector<double> turns_of(battle::unit::unit_t& unit, int32_t id) {
    std::vector<double> turns;
    for (const auto& [kind, entry] : *unit.own_passives())
      if (entry.condition_id == id) turns.push_back(entry.turns);
    return turns;
  }

  std::shared_ptr<battle::act::action_t> act_;
  std::unique_ptr<logic::participant_t> user_;
  std::unique_ptr<logic::participant_t> target_;
  std::unique_ptr<logic::use_t> use_;

 private:
  logic::resolve_hooks_t saved_hooks_;
};

}  // namespace condition_fixture
