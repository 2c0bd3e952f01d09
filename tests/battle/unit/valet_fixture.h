// A battle mode object with valets: master data written by the test (valet
// unit rows, levels, masters, passives), the game state's valet sections and
// the rules table emptied around each test, and valets made the way the
// battle makes them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/battle_mode_fixture.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "support/test_unit.h"
#include "battle/unit/unit_init.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/valet.h"

namespace valet_test {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;
using valet_ptr = std::shared_ptr<unit::valet_unit_t>;

// A valet's unit row: level caps, stats {hp, 4, 3, 2} and size 1.
inline data_test::record_t valet_row(int32_t id, int16_t lower_cap, int16_t higher_cap, float hp = 40.0f) {
  using L = data::unit_layout;
  data_test::record_t r(L{}, id);
  r.set(L::type, 1).set(L::create_value, 1).set(L::valet_min_level, 1);
  r.set(L::lower_level_cap, lower_cap).set(L::higher_level_cap, higher_cap);
  r.set(L::base, hp, 0).set(L::base, 4.0f, 1).set(L::base, 3.0f, 2).set(L::base, 2.0f, 3);
  return r;
}
// btLevel: row n needs 10 n (n - 1) experience, up to level `top`.
inline std::vector<data_test::record_t> level_rows(int top) {
  std::vector<data_test::record_t> rows;
  for (int n = 0; n <= top; ++n) {
    data_test::record_t r(data::level_layout{});
    r.set(data::level_layout::experience, 10 * n * (n > 0 ? n - 1 : 0));
    rows.push_back(r);
  }
  return rows;
}
// A master row granting skills {skill, first level, end level}.
struct grant_t {
  int32_t skill;
  int16_t first, end;
};
inline data_test::record_t master_row(int32_t id, const std::vector<grant_t>& grants) {
  using E = data::master_entry_layout;
  data_test::record_t r(data::master_layout{}, id);
  for (size_t n = 0; n < grants.size(); ++n) {
    r.set(data::master_layout::entries, n, E::skill, grants[n].skill);
    r.set(data::master_layout::entries, n, E::first_level, grants[n].first);
    r.set(data::master_layout::entries, n, E::end_level, grants[n].end);
  }
  return r;
}
inline data_test::record_t passive_row(int32_t id, int32_t kind, int32_t target = 0) {
  using P = data::passive_layout;
  data_test::record_t r(P{}, id);
  r.set(P::kind, kind).set(P::target, target);
  return r;
}

class ValetTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    clean();
  }
  void TearDown() override {
    mode.reset();
    clean();
    BattleModeTest::TearDown();
  }
  static void clean() {
    plovik::battle::rules_table() = {};
    data::reset_variables();
    data::set_status(nullptr);
    data::set_dung2(nullptr);
  }

  // The tables, then the battle.
  void mount_tables(const std::vector<data_test::record_t>& units,
                    const std::vector<data_test::record_t>& masters,
                    const std::vector<data_test::record_t>& passives = {}) {
    file("btUnit", data_test::fld1(units, data::unit_layout::size));
    file("btLevel", data_test::fld1(level_rows(60), data::level_layout::size));
    file("btMaster", data_test::fld1(masters, data::master_layout::size));
    file("btPassive", data_test::fld1(passives, data::passive_layout::size));
    mount();
    mode = make_mode();
  }

  // A valet of that race entering the battle with a stored turn order.
  valet_ptr make_valet(int32_t race_id, uint32_t order = 0xFFFFFFFFu) {
    unit::unit_init_t init =
        unit::unit_init_t::from_args(mode.get(), mode->object_counter.get(), data::find_unit_record(race_id),
                                     0, 0, 0, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    init.valet_order = order;
    return std::make_shared<unit::valet_unit_t>(init);
  }

  std::shared_ptr<battle_test::mode_t> mode;
};

}  // namespace valet_test
