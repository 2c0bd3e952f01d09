// The attack tests' fixture: the resolution's room with the player and a
// foe, participants with chosen stats, and a difficulty record of the test's.
#pragma once

#include <array>
#include <cstring>
#include <memory>

#include "battle/logic/attack/attack.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/mode/battle_mode.h"
#include "data/dungeon.h"

namespace attack_fixture {

using namespace resolve_fixture;
namespace logic = plovik::battle::logic;

// An attack row of class A: scale 2, offset 5, factor 1 (a plain blow of
// 2 × stat 2 + 5 less half the target's stat 3).
inline skill_row_t blow_row(int32_t id, uint8_t p0 = 0x01, uint8_t p1 = 0, uint8_t p2 = 0) {
  return skill_row_t(id)
      .reach(kLine)
      .flag(80, kFoes)
      .effect(2)
      .param(0, p0 | p1 << 8 | p2 << 16)
      .real(0, 2.0f)
      .real(1, 5.0f)
      .real(2, 1.0f);
}
// Bytes 40 (strong), 41 (avoid) and 42 (critical) in percent.
inline skill_row_t& percents(skill_row_t& row, int8_t strong, int8_t avoid, int8_t critical) {
  return row.param(2, uint8_t(strong) | uint8_t(avoid) << 8 | uint8_t(critical) << 16);
}

class AttackTest : public ResolveTest {
 protected:
  // A participant with stat 2 (attack) and stat 3 (defence).
  std::unique_ptr<logic::participant_t> part(const std::shared_ptr<test_unit_t>& unit, double attack,
                                             double defence) {
    auto made = std::make_unique<logic::participant_t>(unit);
    made->base = {100.0, attack, defence, 0.0};
    made->bonus = {};
    return made;
  }
  // Damage factors for targets without and with foe flags, and the flag byte.
  void difficulty(float plain, float foes, uint8_t flags) {
    difficulty_bytes_.fill(0);
    std::memcpy(difficulty_bytes_.data() + 12, &plain, 4);
    std::memcpy(difficulty_bytes_.data() + 16, &foes, 4);
    difficulty_bytes_[116] = flags;
    mode_->difficulty = plovik::data::difficulty_record_t(difficulty_bytes_.data());
  }
  // The amount of `row` from `user` on `target` whose current HP is `hp`.
  logic::amount_t amount(logic::participant_t& user, logic::participant_t& target, const skill_row_t& row,
                         double hp, battle::act::subject_t* subject = nullptr,
                         logic::attack_t* rule = nullptr) {
    logic::amount_args_t args;
    args.user = &user;
    args.source = logic::passive_source_t(user.unit_ptr);
    args.target = &target;
    args.row = skill(row);
    args.subject = subject;
    args.rule = rule;
    args.target_hp = hp;
    return logic::compute_amount(args);
  }

  std::array<uint8_t, 120> difficulty_bytes_{};
};

// The engine's step (shifts 13, 17, 5).
inline uint32_t xorshift(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

}  // namespace attack_fixture
