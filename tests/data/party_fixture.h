// The game-state master data plus what the party tests need: valet units
// with level caps, base stats and growth curves, a level table, masters with
// level and rank entries, passive rows of the kinds the party rules read, and
// items whose records carry the passive flags.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/level.h"
#include "data/level_cost.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "game_fixture.h"

namespace party_test {

using game_test::config_value_t;
using game_test::passive_row;
using game_test::record_t;
using game_test::unit_row;

// Valets (type 1): minimum level at +33, caps at +34/+36, growth id at +40, stats at +44.
constexpr int32_t kWolf = 0x00000010;   // min 3, caps 50/70, lifted by a level entry from 45
constexpr int32_t kFox = 0x00000011;    // min 1, caps 50/70, lifted by a rank entry (rank 2)
constexpr int32_t kImp = 0x00000012;    // min -2 (signed), caps 20/10, no growth row, no master
constexpr int32_t kGhost = 0x00000013;  // min 1, caps 30/30; master of ordinary skills only
constexpr int32_t kGrow = 0x00000101;   // the wolf's and fox's curve
// Items with passive flags on their records.
constexpr int32_t kElixir = 0x02000010;  // type 6, stack 9, works while held (0x40)
constexpr int32_t kCharm = 0x03000010;   // weapon, rows for other wearers (0x20) and valet bag rows (0x400)
constexpr int32_t kPlate = 0x04000010;   // protector, two slots
// Passive kinds used by the rows below.
constexpr plovik::info::passive kKindPlain{5};
constexpr plovik::info::passive kKindShared{7};
constexpr plovik::info::passive kKindValetBag{61};
constexpr plovik::info::passive kKindPower{66};
constexpr plovik::info::passive kKindStat{1};
constexpr plovik::info::passive kKindRefine{12};
// Skills.
constexpr int32_t kSkillBite = 0x10000001;
constexpr int32_t kSkillHowl = 0x10000002;
// Level n needs 100 (n - 1) experience; rows 0 to kLevelRows - 1.
constexpr int kLevelRows = 80;
inline int32_t exp_of(int32_t level) { return level < 1 ? 0 : 100 * (level - 1); }

inline record_t valet_row(int32_t id, int8_t min_level, int16_t cap1, int16_t cap2, int32_t grow,
                          std::array<float, 4> stats, uint8_t byte72 = 0) {
  using L = plovik::data::unit_layout;
  record_t r(L{}, id);
  r.set(L::type, 1).set(L::valet_min_level, static_cast<uint8_t>(min_level));
  r.set(L::lower_level_cap, cap1).set(L::higher_level_cap, cap2).set(L::grow_id_or_bonus, grow);
  for (size_t i = 0; i < 4; ++i) r.set(L::base, stats[i], i);
  r.set(L::flags, byte72, 4);
  return r;
}
// A btPassive row with its two floats.
inline record_t amount_row(int32_t id, int32_t value, int32_t kind, int32_t target, float f32, float f36,
                           uint8_t flags = 0, int32_t required_skill = 0) {
  using L = plovik::data::passive_layout;
  return passive_row(id, value, kind, target, flags, required_skill)
      .set(L::first_amount, f32)
      .set(L::second_amount, f36);
}
// A btMaster record of up to ten {skill, first, end} entries.
struct master_entry_fields_t {
  int32_t skill;
  int16_t first, end;
};
inline record_t master_row(int32_t id, const std::vector<master_entry_fields_t>& entries) {
  using L = plovik::data::master_layout;
  using E = plovik::data::master_entry_layout;
  record_t r(L{}, id);
  for (size_t n = 0; n < entries.size(); ++n)
    r.set(L::entries, n, E::skill, entries[n].skill)
        .set(L::entries, n, E::first_level, entries[n].first)
        .set(L::entries, n, E::end_level, entries[n].end);
  return r;
}

class PartyTest : public game_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    units.push_back(valet_row(kWolf, 3, 50, 70, kGrow, {10.0f, 5.0f, 3.0f, 2.0f}));
    units.push_back(valet_row(kFox, 1, 50, 70, kGrow, {8.0f, 4.0f, 2.0f, 1.0f}));
    units.push_back(valet_row(kImp, -2, 20, 10, 0x777, {0.25f, 1.0f, 1.0f, 1.0f}));
    units.push_back(valet_row(kGhost, 1, 30, 30, 0, {3.0f, 3.0f, 3.0f, 3.0f}));
    units.push_back(unit_row(kElixir, 6, 9, 0x01 | 0x40));
    units.push_back(unit_row(kCharm, 7, 0x01, 0x01 | 0x20 | 0x400, 1.0f));
    units.push_back(unit_row(kPlate, 8, 0, 0x01 | 0x08));
    using plovik::data::grow_layout;
    using plovik::data::level_layout;
    grows.push_back(record_t(grow_layout{}, kGrow)
                        .set(grow_layout::by_base, 0.1, 0)
                        .set(grow_layout::by_level, 1.0, 0)
                        .set(grow_layout::by_level, 0.5, 1));
    for (int n = 0; n < kLevelRows; ++n)
      levels.push_back(record_t(level_layout{})
                           .set(level_layout::award_value, 2.0 * n)
                           .set(level_layout::experience, exp_of(n)));
    masters = {
        master_row(kWolf,
                   {{kSkillBite, 1, 99}, {plovik::data::kSecondCapSkill, 45, 999}, {kSkillHowl, 10, 20}}),
        master_row(kFox, {{plovik::data::kSecondCapSkill, 0x7FFF, 2}, {kSkillHowl, 0x7FFF, 1}}),
        master_row(kGhost, {{kSkillBite, 1, 5}}),
    };
    // The game's own values for the ids these rules read (an unset id reads 0).
    config = {{7, 99},   {9, 99},    {10, 999999}, {11, 1.0}, {12, 100}, {95, 0},
              {97, 1.0}, {162, 999}, {163, 50},    {164, 0},  {172, 0}};
    plovik::data::reset_level_cost_table();
  }
  void TearDown() override {
    plovik::data::reset_level_cost_table();
    GameTest::TearDown();
  }

  // Writes the party tables beside the game tables and mounts them all.
  void mount_party() {
    file("btGrow", game_test::fld0(grows));
    file("btLevel", game_test::fld0(levels));
    file("btMaster", game_test::fld0(masters));
    mount_game();
  }

  std::vector<record_t> grows, levels, masters;
};

}  // namespace party_test
