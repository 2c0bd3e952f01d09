// The refining and sensing tests' fixture: the resolution's room, pieces of
// equipment and burnable items in the unit table, floor objects of every
// kind (a guard trap among them), the kinds' battle texts, the bag filled
// from short entries, and one use of a row run as the resolution runs it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/logic/use/kind_use.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/tables.h"
#include "support/bag_lines.h"
#include "support/battle_texts.h"

namespace refine_sense_fixture {

using namespace resolve_fixture;
namespace unit = plovik::battle::unit;
namespace act = plovik::battle::act;

constexpr int32_t kSenseSkill = 0x11000090;
constexpr int32_t kBlade = 0x07000030;
constexpr int32_t kAxe = 0x07000031;
constexpr int32_t kMail = 0x07000032;
// Burnable scrolls (category 0x21000062) and a stone that never burns.
constexpr int32_t kScrollA = 0x05000030;
constexpr int32_t kScrollB = 0x05000031;
constexpr int32_t kStone = 0x05000032;
// Floor objects by the type of their record.
constexpr int32_t kStairs = 0x01000830;       // type 3
constexpr int32_t kSpikes = 0x01000831;       // type 4
constexpr int32_t kGuardTrap = 0x01000832;    // type 4, trap kind 5
constexpr int32_t kMist = 0x01000833;         // type 5
constexpr int32_t kLyingScroll = 0x01000834;  // type 6
constexpr int32_t kStatue = 0x01000835;       // type 2: no kind the row names
constexpr int32_t kRemoveMessage = 240;

constexpr uint8_t kWorn = data::kItemEquipment | data::kItemIdentified;

using entry_t = test_support::bag_entry_t;

struct line_t {
  int timing;
  std::string text;
  bool operator==(const line_t&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const line_t& l) {
  return out << l.timing << ":" << l.text;
}

class SenseTest : public ResolveTest, protected kind_use::kind_use_t {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    std::vector<record_t> units = {battle_fixture::race_row(kBlade, 1, 7),
                                   battle_fixture::race_row(kAxe, 1, 7),
                                   battle_fixture::race_row(kMail, 1, 8)};
    for (int32_t id : {kScrollA, kScrollB, kStone}) {
      record_t scroll = battle_fixture::race_row(id, 1, 6);
      scroll.set(data::unit_layout::category, id == kStone ? 0x21000063 : 0x21000062);
      units.push_back(scroll);
    }
    const int32_t objects[][2] = {{kStairs, 3}, {kSpikes, 4},      {kGuardTrap, 4},
                                  {kMist, 5},   {kLyingScroll, 6}, {kStatue, 2}};
    for (const auto& [id, type] : objects) {
      record_t object = battle_fixture::race_row(id, 1, type);
      if (id == kGuardTrap) object.set(data::unit_layout::weapon_mask_or_price, 5);
      units.push_back(object);
    }
    world(table_rows(), units);
    test_support::set_battle_texts({{1,
                                     {{kPlayerRace, {"Hero"}},
                                      {kBlade, {"Blade"}},
                                      {kAxe, {"Axe"}},
                                      {kMail, {"Mail"}},
                                      {kScrollA, {"ScrollA"}},
                                      {kScrollB, {"ScrollB"}},
                                      {kStone, {"Stone"}}}},
                                    {2,
                                     {{7, {"the map is known"}},
                                      {86, {"the units are known"}},
                                      {88, {"the traps are known"}},
                                      {104, {"<item> is sealed"}},
                                      {110, {"<item> burns"}},
                                      {132, {"<item> gains <num>"}},
                                      {133, {"<item> is special"}},
                                      {134, {"<item> becomes <item2>"}},
                                      {kRemoveMessage, {"the floor is swept"}}}}});
    data::bag_for_write().reset(20);
    data::result_section().for_write().result = -1;
  }

  // Plain items are known, so that the lines name them.
  // The skill rows of the table, for whole uses.
  virtual std::vector<skill_row_t> table_rows() const { return {}; }

  static void fill_bag(std::vector<entry_t> entries) {
    for (entry_t& e : entries)
      if (!(e.flags & data::kItemEquipment)) e.flags |= data::kItemIdentified;
    test_support::fill_bag(entries);
  }

  // A floor object of `race` on `cell`: a trap object for the trap types, a plain one otherwise.
  std::shared_ptr<unit::lower_t> lay(int32_t race, point_t cell, bool shown = true) {
    auto init = unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                   data::find_unit_record(race), cell, 0);
    init.ext = shown;
    std::shared_ptr<unit::lower_t> object;
    if (unit::is_trap_kind(init.race.type()))
      object = std::make_shared<unit::ltrap_t>(init);
    else
      object = std::make_shared<unit::lower_t>(init);
    mode_->lowers.add(object);
    return object;
  }
  std::vector<unit::unit_id_t> floor_ids() {
    std::vector<unit::unit_id_t> ids;
    for (const auto& entry : mode_->lowers.entries()) ids.push_back(entry.object->id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  static skill_row_t row(int32_t code) { return skill_row_t(kSenseSkill).effect(code); }

  // A new use of the row by `user` (the player when null) with `targets`;
  // `made` replaces the plain skill use (an item's use, say).
  void begin(const skill_row_t& r, std::shared_ptr<unit::unit_t> user = nullptr,
             const std::vector<std::shared_ptr<unit::unit_t>>& targets = {},
             std::unique_ptr<logic::use_t> made = nullptr) {
    begin_use(&logic::make_refine_sense_kind, skill(r), user ? user : player_, targets, std::move(made));
  }
  // The kind on one target with the given hit state.
  bool apply(size_t n, int32_t hit = 2) {
    act::subject_t& subject = logic::subject_of(*act_, *all_[n]->unit_ptr);
    subject.hit = hit;
    return kind_->run(subject, *all_[n], all_);
  }
  bool run(const skill_row_t& r, std::shared_ptr<unit::unit_t> user = nullptr) {
    begin(r, std::move(user));
    return before();
  }

  std::vector<line_t> lines() const {
    std::vector<line_t> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<act::show_log_t<0>*>(sub.get()))
        out.push_back({line->timing, test_support::without_tags(line->text.c_str())});
    return out;
  }
  template <class K>
  std::vector<const K*> suborders() const {
    std::vector<const K*> out;
    for (const auto& sub : act_->orders)
      if (auto* found = dynamic_cast<const K*>(sub.get())) out.push_back(found);
    return out;
  }
};

}  // namespace refine_sense_fixture
