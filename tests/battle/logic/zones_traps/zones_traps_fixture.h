// A battle on a small floor with trap races, a trap catalogue in the
// configuration and the texts the zone, trap and absorbing kinds log, and
// the records one use of a kind passes around.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../../../data/game_fixture.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"
#include "support/battle_texts.h"

namespace zones_traps_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
using config_t = std::map<size_t, game_test::config_value_t>;

constexpr int32_t kSpikes = 0x01000901;  // a trap race of the catalogue
constexpr int32_t kPit = 0x01000902;     // another one
constexpr int32_t kZone = 0x01000903;    // the zone a zone row lays
constexpr int32_t kCaster = 0x00000711;  // a unit race below the trap ids, for message subjects

class ZonesTrapsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    battle::rules_table().decision_log_of = &logic::make_decision_log;
  }
  void TearDown() override {
    parts_.clear();
    act_.reset();
    battle::reset_config();
    BattleTest::TearDown();
  }

  // The floor, the unit table (the trap races and `extra_units`), the texts
  // and the configuration (a catalogue of spikes alone unless given).
  void world(const std::vector<std::string_view>& rows, config_t config = {{180, kSpikes}, {181, 1.0}},
             const std::vector<record_t>& extra_units = {}) {
    file("btConfig", game_test::config_document(config));
    std::vector<record_t> units = {race_row(kSpikes, 1, 3), race_row(kPit, 1, 3), race_row(kZone, 1, 3),
                                   race_row(kCaster, 1)};
    units.insert(units.end(), extra_units.begin(), extra_units.end());
    set_tables({}, {}, {}, units);
    battle::reset_config();
    test_support::set_battle_texts({{1,
                                     {{kSpikes, {"Spikes"}},
                                      {kPit, {"Pit"}},
                                      {kZone, {"Mist"}},
                                      {kCaster, {"Mage"}},
                                      {race_of_size(1), {"Imp"}}}},
                                    {2,
                                     {{26, {"<unit> drains <num><col>."}},
                                      {127, {"<trap><col> lies here."}},
                                      {128, {"<unit> spreads mist<col>."}},
                                      {300, {"<unit> scatters traps."}},
                                      {301, {"<unit> fills the rooms."}}}}});
    ASSERT_TRUE(build_floor(rows));
    mode_->screen.reset(new test_support::battle_screen_double_t());
  }

  std::shared_ptr<test_unit_t> enemy(point_t at, int32_t race = 0) {
    unit_recipe_t recipe = unit_recipe_t{}.at(at).sides(0, 1);
    if (race) recipe.race(race);
    return put_unit(recipe);
  }

  // A kind of the row used by `user` on `target`, the target affected.
  template <class Kind>
  std::unique_ptr<Kind> kind_of(const skill_row_t& row, const std::shared_ptr<unit::unit_t>& user,
                                const std::shared_ptr<unit::unit_t>& target) {
    const data::skill_record_t record = skill(row);
    act_ = std::make_shared<act::action_t>(act::user_t(*user, false, false), nullptr, true, record,
                                           data::skill_record_t{});
    parts_.clear();
    parts_.push_back(std::make_unique<logic::participant_t>(user));
    parts_.push_back(std::make_unique<logic::participant_t>(target));
    use_ = std::make_unique<logic::use_t>(record, std::weak_ptr<unit::unit_t>{}, 0);
    logic::subject_of(*act_, *target).hit = 2;
    return std::make_unique<Kind>(act_.get(), parts_[0].get(), use_.get(), record, data::skill_record_t{});
  }
  bool apply(logic::action_t& kind) {
    return kind.apply(logic::subject_of(*act_, *parts_[1]->unit_ptr), *parts_[1]);
  }
  logic::participant_list_t all() { return {parts_[0].get(), parts_[1].get()}; }
  // The kind's step before the targets, over the use's two participants.
  bool run_before(logic::has_global_before_compute_t& kind) {
    logic::participant_list_t parts = all();
    return kind.before_compute(parts);
  }

  template <class K>
  std::vector<K*> suborders() const {
    std::vector<K*> found;
    for (const auto& sub : act_->orders)
      if (auto* k = dynamic_cast<K*>(sub.get())) found.push_back(k);
    return found;
  }
  template <int N>
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto* line : suborders<act::show_log_t<N>>()) out.emplace_back(line->text.c_str());
    return out;
  }

  // The traps on the floor, in index order.
  std::vector<std::shared_ptr<unit::ltrap_t>> traps() {
    std::vector<std::shared_ptr<unit::ltrap_t>> found;
    for (const auto& entry : mode_->lowers.entries())
      if (auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object)) found.push_back(trap);
    return found;
  }
  logic::ai_t& ai(unit::unit_t& unit) {
    return *std::static_pointer_cast<logic::ai_t>(unit::decision_log_of(unit));
  }

  std::shared_ptr<act::action_t> act_;
  std::vector<std::unique_ptr<logic::participant_t>> parts_;
  std::unique_ptr<logic::use_t> use_;
};

inline int32_t chebyshev(const area_t& a, point_t p) {
  const int32_t dx = p.x < a.x0 ? a.x0 - p.x : (p.x >= a.x1 ? p.x - a.x1 + 1 : 0);
  const int32_t dy = p.y < a.y0 ? a.y0 - p.y : (p.y >= a.y1 ? p.y - a.y1 + 1 : 0);
  return dx > dy ? dx : dy;
}

}  // namespace zones_traps_fixture
