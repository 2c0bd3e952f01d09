// Master data for the unit tests, written by the tests: unit records of
// kinds 1 and 3 to 11 with sizes 1 to 3 and their flag bytes, passive rows of
// the kinds the units read, skills, grants, removers, granting records and
// levels; a battle mode object owns the units, and the rules table is put
// back after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/rules_link.h"
#include "data/dungeon.h"
#include "data/passive_set.h"
#include "plib/pdl.h"
#include "support/battle_fixture.h"
#include "support/battle_mode_fixture.h"
#include "support/battle_texts.h"
#include "support/test_unit.h"

namespace unit_fixture {

using data_test::fld0;
using data_test::record_t;
using unit_test_support::make_test_unit;
using unit_test_support::test_unit_t;

// Unit records: id 0x01000000 + kind; the record's size (+16) is 1 + kind % 3.
constexpr int32_t race_of_kind(int32_t kind) { return 0x01000000 + kind; }
constexpr int32_t kUnitKinds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int32_t kSpeaking = race_of_kind(3);    // +70 bit 0x20: reactions
constexpr int32_t kFlagged = race_of_kind(4);     // +70 bit 0x02
constexpr int32_t kOwnBlocked = race_of_kind(5);  // +70 bit 0x02 and +69 bit 0x40
constexpr int32_t kNamed = race_of_kind(6);       // has a battle name
constexpr int32_t kGrants = race_of_kind(7);      // master grants A, B
constexpr int32_t kAttacker = race_of_kind(8);    // master grants the plain attack, A
constexpr int32_t kSlotted = race_of_kind(9);     // master grants A, C (+80 0x80), D (+80 0x80)
constexpr int32_t kTiny = race_of_kind(10);       // base maximum HP 0.3
constexpr float kBaseHp = 100.0f;                 // every other race's stat 0

// Skills.
constexpr int32_t kPlainAttack = 0x10000001;
constexpr int32_t kSkillA = 0x10000010;
constexpr int32_t kSkillB = 0x10000011;
constexpr int32_t kSkillC = 0x10000012;       // byte +80 bit 0x80: the attack slot
constexpr int32_t kSkillD = 0x10000013;       // byte +80 bit 0x80
constexpr int32_t kAttackSkill = 0x10000020;  // byte +80 bit 0x40, +12 and +16 set
constexpr int32_t kAttackReach = 0x22000005;
constexpr int32_t kAttackTarget = 0x22000006;
constexpr int32_t kMissingSkill = 0x10000030;  // no record

// Passive ids (each has rows in btPassive; see SetUp).
constexpr int32_t kStatHp = 0x24000100;         // kind 1: stat 0, value 10, factor 0.5
constexpr int32_t kStatTwo = 0x24000101;        // kind 1: stat 2, value 4, factor 0
constexpr int32_t kStatOut = 0x24000102;        // kind 1: stat 7 (no such stat)
constexpr int32_t kSeal = 0x24000103;           // kind 25
constexpr int32_t kExtra0 = 0x24000104;         // kind 27, parameter 0
constexpr int32_t kExtra3 = 0x24000105;         // kind 27, parameter 3
constexpr int32_t kBlock0 = 0x24000106;         // kind 28, parameter 0
constexpr int32_t kBlock2 = 0x24000107;         // kind 28, parameter 2
constexpr int32_t kBlockNeg = 0x24000108;       // kind 28, parameter -1
constexpr int32_t kUnlimited = 0x24000109;      // kind 29
constexpr int32_t kEquipReach = 0x2400010A;     // kind 58
constexpr int32_t kSpeed4 = 0x2400010B;         // kind 65, parameter 4
constexpr int32_t kShape = 0x2400010C;          // kind 86
constexpr int32_t kAttackWith = 0x2400010D;     // kind 94, parameter kAttackSkill
constexpr int32_t kAttackMissing = 0x2400010E;  // kind 94, parameter kMissingSkill
constexpr int32_t kAttackZero = 0x2400010F;     // kind 94, parameter 0
constexpr int32_t kScaleHalf = 0x24000110;      // kind 119, 0.5
constexpr int32_t kScaleMost = 0x24000111;      // kind 119, 0.8
constexpr int32_t kScaleNeg = 0x24000112;       // kind 119, -2
constexpr int32_t kGrantIds = 0x24000113;       // kind 32: (0x24000200, 0) and (0, 0x24000201)
constexpr int32_t kReveal1 = 0x24000114;        // kind 16, parameter 0x01
constexpr int32_t kReveal4 = 0x24000115;        // kind 16, parameter 0x04
constexpr int32_t kSkillList = 0x24000116;      // kind 95: parameters 0x10000040 and 0
constexpr int32_t kPair = 0x24000117;           // two rows: kind 1 (stat 1, value 5) and kind 119 (0.25)
constexpr int32_t kMarked = 0x24000118;         // kind 25, flag byte +44 bit 0x01
constexpr int32_t kCarriedA = 0x24000119;       // granting record: +43 0x20
constexpr int32_t kCarriedB = 0x2400011A;       // granting record: +43 0x40
constexpr int32_t kMoving = 0x2400011B;         // granting record: +42 0x40
constexpr int32_t kMovingKept = 0x2400011C;     // granting record: +42 0x40 | 0x04
constexpr int32_t kSilent = 0x24000005;         // kind 25: refuses occasions
constexpr int32_t kWearing = 0x24000015;        // kind 25: worn down

inline record_t unit_row(int32_t kind) {
  using L = plovik::data::unit_layout;
  const int32_t id = race_of_kind(kind);
  record_t r(L{}, id);
  r.set(L::attribute, kind * 10).set(L::type, kind).set(L::create_value, 1 + kind % 3);
  r.set(L::base, id == kTiny ? 0.3f : kBaseHp, 0)
      .set(L::base, 20.0f, 1)
      .set(L::base, 30.0f, 2)
      .set(L::base, 40.0f, 3);
  uint8_t f69 = 0, f70 = 0;
  if (id == kSpeaking) f70 |= 0x20;
  if (id == kFlagged || id == kOwnBlocked) f70 |= 0x02;
  if (id == kOwnBlocked) f69 |= 0x40;
  r.set(L::flags, uint8_t{0}, 0).set(L::flags, f69, 1).set(L::flags, f70, 2);
  r.set(L::flags, static_cast<uint8_t>(kind), 3).set(L::flags, static_cast<uint8_t>(kind * 2), 4);
  return r;
}

using battle_fixture::passive_row;

inline record_t skill_row(int32_t id, uint8_t flags80, int32_t reach = 0, int32_t target = 0) {
  using L = plovik::data::skill_layout;
  record_t r(L{}, id);
  r.set(L::value12, reach).set(L::range_id, target).set(L::flags, flags80, 4);
  return r;
}

inline record_t master_row(int32_t race, std::vector<int32_t> skills) {
  using L = plovik::data::master_layout;
  using E = plovik::data::master_entry_layout;
  record_t r(L{}, race);
  for (size_t n = 0; n < skills.size(); ++n) {
    r.set(L::entries, n, E::skill, skills[n]);
    r.set(L::entries, n, E::first_level, int16_t{1});
    r.set(L::entries, n, E::end_level, int16_t{100});
  }
  return r;
}

using battle_fixture::condition_row;

inline record_t remover_row(int32_t skill, int32_t displacing) {
  using L = plovik::data::remover_layout;
  record_t r(L{}, skill);
  r.set(L::displacing, displacing);
  return r;
}

inline record_t level_row(int32_t experience) {
  using L = plovik::data::level_layout;
  record_t r(L{});
  r.set(L::experience, experience);
  return r;
}

class UnitTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    saved_rules_ = plovik::battle::rules_table();
    plovik::battle::rules_table() = {};
    std::vector<record_t> units;
    for (int32_t kind : kUnitKinds) units.push_back(unit_row(kind));
    file("btUnit", fld0(units));
    file("btPassive", fld0(std::vector<record_t>{
                          passive_row(kSilent, 25),
                          passive_row(kWearing, 25),
                          passive_row(kStatHp, 1, 0, 10.0f, 0.5f),
                          passive_row(kStatTwo, 1, 2, 4.0f),
                          passive_row(kStatOut, 1, 7, 99.0f),
                          passive_row(kSeal, 25),
                          passive_row(kExtra0, 27, 0),
                          passive_row(kExtra3, 27, 3),
                          passive_row(kBlock0, 28, 0),
                          passive_row(kBlock2, 28, 2),
                          passive_row(kBlockNeg, 28, -1),
                          passive_row(kUnlimited, 29),
                          passive_row(kEquipReach, 58, 12, 0.0f, 0.0f, 0),
                          passive_row(kSpeed4, 65, 4),
                          passive_row(kShape, 86, 3),
                          passive_row(kAttackWith, 94, kAttackSkill),
                          passive_row(kAttackMissing, 94, kMissingSkill),
                          passive_row(kAttackZero, 94, 0),
                          passive_row(kScaleHalf, 119, 0, 0.5f),
                          passive_row(kScaleMost, 119, 0, 0.8f),
                          passive_row(kScaleNeg, 119, 0, -2.0f),
                          passive_row(kGrantIds, 32, 0x24000200, 0.0f, 0.0f, 0),
                          passive_row(kGrantIds, 32, 0, 0.0f, 0.0f, 0x24000201),
                          passive_row(kReveal1, 16, 0x01),
                          passive_row(kReveal4, 16, 0x04),
                          passive_row(kSkillList, 95, 0x10000040),
                          passive_row(kSkillList, 95, 0),
                          passive_row(kPair, 1, 1, 5.0f),
                          passive_row(kPair, 119, 0, 0.25f),
                          passive_row(kMarked, 25, 0, 0.0f, 0.0f, 0, 0x01),
                          passive_row(kCarriedA, 25),
                          passive_row(kCarriedB, 25),
                          passive_row(kMoving, 25),
                          passive_row(kMovingKept, 25),
                      }));
    file("btSkill", fld0(std::vector<record_t>{
                        skill_row(kPlainAttack, 0),
                        skill_row(kSkillA, 0),
                        skill_row(kSkillB, 0),
                        skill_row(kSkillC, 0x80),
                        skill_row(kSkillD, 0x80),
                        skill_row(kAttackSkill, 0x40, kAttackReach, kAttackTarget),
                    }));
    file("btMaster", fld0(std::vector<record_t>{
                         master_row(kGrants, {kSkillA, kSkillB}),
                         master_row(kAttacker, {kPlainAttack, kSkillA}),
                         master_row(kSlotted, {kSkillA, kSkillC, kSkillD}),
                     }));
    std::vector<record_t> conditions;
    for (int32_t id : {kSilent, kWearing, kStatHp, kPair, kMarked, kSeal, kScaleHalf, kScaleMost, kExtra0})
      conditions.push_back(condition_row(id, 0, 0));
    conditions.push_back(condition_row(kCarriedA, 0, 0x20));
    conditions.push_back(condition_row(kCarriedB, 0, 0x40));
    conditions.push_back(condition_row(kMoving, 0x40, 0));
    conditions.push_back(condition_row(kMovingKept, 0x44, 0));
    file("btCondition", fld0(conditions));
    file("btLevel", fld0(std::vector<record_t>{level_row(0), level_row(0), level_row(10), level_row(30)}));
    set_removers({});
    mode_ = make_mode();
    plovik::battle::unit::has_seeds_t::set_clock(nullptr);
  }
  void TearDown() override {
    plovik::battle::unit::has_seeds_t::set_clock(nullptr);
    plovik::battle::rules_table() = saved_rules_;
    mode_.reset();
    BattleModeTest::TearDown();
  }

  // Writes the remover table (and mounts every file again).
  void set_removers(const std::vector<std::pair<int32_t, int32_t>>& rows) {
    std::vector<record_t> records;
    for (const auto& [skill, displacing] : rows) records.push_back(remover_row(skill, displacing));
    file("btRemover", fld0(records));
    mount();
    plovik::data::reset_all_tables();
  }

  std::shared_ptr<test_unit_t> make(int32_t race = race_of_kind(1), uint32_t type = 0, bool follows = false) {
    return make_test_unit(mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race),
                          type, follows);
  }
  // Adds every row of a passive id to a unit's shared set, `count` times.
  static void share(test_unit_t& unit, int32_t id, uint32_t count = 1) {
    plovik::data::add_passives(unit.shared, id, count);
  }
  // Grants a passive to the unit's own set through its granting record.
  static void grant(test_unit_t& unit, int32_t id, double strength = 1.0) {
    unit.add_passive(plovik::data::find_condition_record(id), strength);
  }

  std::shared_ptr<battle_test::mode_t> mode_;

 private:
  plovik::battle::rules_table_t saved_rules_;
};

}  // namespace unit_fixture
