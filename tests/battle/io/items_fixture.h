// The floor controller's fixture with the battle's game-state interface over
// it and what its item slots read: throwable items of each type (a stack, a
// weapon, a sealing-kind weapon, tools of type 10), armour for the equipment
// sets, the throw skills, the passives of the equipment set, of kind 25 and
// 107, and the battle texts of the item messages. The rules double records
// every use handed to the turn.
#pragma once

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "battle/rules/use.h"
#include "battle/scene/scene_fixture.h"
#include "battle/unit/litem.h"
#include "battle/unit/unit_fixture.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "support/battle_texts.h"

namespace items_fixture {

using namespace scene_fixture;
using data_test::record_t;

// Items: type, +68 flags (0x80 throwable, 0x04 sealing kind), sub-id for type 10.
constexpr int32_t kHerb = 0x01000A06;         // type 6, stacks to 9, throwable
constexpr int32_t kBlade = 0x01000A07;        // type 7, throwable
constexpr int32_t kCursedBlade = 0x01000A17;  // type 7, throwable, sealing kind
constexpr int32_t kShield = 0x01000A08;       // type 8
constexpr int32_t kRing = 0x01000A09;         // type 9
constexpr int32_t kOwnTool = 0x02000045;      // type 10, sub-id 0x21000063, throwable
constexpr int32_t kBombTool = 0x01000A0A;     // type 10, sub-id 0x21000062, throwable
constexpr int32_t kSpecialHerb = 0x01000A16;  // type 6, throwable, +71 bit 0x04
constexpr int32_t kPlainItem = 0x01000A26;    // type 6, not throwable
constexpr int32_t kFloorTrap = 0x01000A03;    // a trap of kind 3, class 0

// Skills: the throw kinds' action skills and the throw skills.
constexpr int32_t kAction0 = 0x10000020;
constexpr int32_t kAction1 = 0x10000029;
constexpr int32_t kAction2 = 0x1000002A;
constexpr int32_t kPlainThrow = 0x10000030;
constexpr int32_t kWeaponThrow = 0x10000031;
constexpr int32_t kStackThrow = 0x10000034;  // helpful: +81 bit 0x04
constexpr int32_t kBombThrow = 0x10000035;
constexpr int32_t kOwnToolThrow = 0x10000045;

// Passives given through the player's own set.
constexpr int32_t kSetPassive = 0x24300101;    // kind 58: blade worn, ring not: message 300
constexpr int32_t kNoThrow = 0x24300102;       // kind 25, byte +17 bit 0x01
constexpr int32_t kThrowAllowed = 0x24300103;  // kind 25, byte +17 clear
constexpr int32_t kSealWaiver = 0x24300104;    // kind 107
constexpr int32_t kSetMessage = 300;

inline record_t item_row(int32_t id, int32_t type, uint8_t byte68, int32_t sub_id = 0, uint8_t byte71 = 0) {
  using L = plovik::data::unit_layout;
  record_t r = place_row(id, type, 1, 0, byte71);
  r.set(L::flags, byte68, 0).set(L::category, sub_id).set(L::stack_limit_or_weapon_kind, type == 6 ? 9 : 1);
  return r;
}

inline record_t throw_row(int32_t id, uint8_t byte81 = 0) {
  using L = plovik::data::skill_layout;
  return unit_fixture::skill_row(id, 0).set(L::flags, byte81, 5);
}

// Every skill of the fixture but the ones left out.
inline std::vector<record_t> all_skills(std::vector<int32_t> left_out = {}) {
  std::vector<record_t> out;
  for (int32_t id :
       {kAction0, kAction1, kAction2, kPlainThrow, kWeaponThrow, kStackThrow, kOwnToolThrow, kHerb})
    if (std::find(left_out.begin(), left_out.end(), id) == left_out.end())
      out.push_back(throw_row(id, id == kStackThrow ? 0x04 : 0));
  return out;
}

class ItemsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure()) return;
    using unit_fixture::passive_row;
    using P = plovik::data::passive_layout;
    file("btPassive", data_test::fld0(std::vector<record_t>{
                          passive_row(kSetPassive, 58, kBlade)
                              .set(P::value, -kRing, 1)
                              .set(P::value40, std::bit_cast<int32_t>(static_cast<float>(kSetMessage))),
                          passive_row(kNoThrow, 25, 0x100), passive_row(kThrowAllowed, 25, 0),
                          passive_row(kSealWaiver, 107)}));
    mount_skills(all_skills());
    data::bag_for_write().reset(15);
    plovik::data::set_ivalue(plovik::data::kActivePlayer, kPlayerRace);
    battle::rules_table().use_once = [this](battle::act::order_list_t&, battle::logic::use_command_t& action,
                                            int32_t) {
      uses_.push_back(action.use);
      return true;
    };
    make_controller();
    io_ = std::make_shared<battle::io_t>(*mode_, controller().get());
  }
  void TearDown() override {
    io_.reset();
    uses_.clear();
    data::bag_for_write().reset(15);
    plovik::data::set_ivalue(plovik::data::kActivePlayer, 0);
    SceneTest::TearDown();
  }

  // The tables with these skills; the player is made anew over the new records.
  void mount_skills(const std::vector<record_t>& skills) {
    file("btSkill", data_test::fld0(skills));
    add_unit_rows({item_row(kHerb, 6, 0x80), item_row(kBlade, 7, 0x80), item_row(kCursedBlade, 7, 0x84),
                   item_row(kShield, 8, 0), item_row(kRing, 9, 0), item_row(kOwnTool, 10, 0x80, 0x21000063),
                   item_row(kBombTool, 10, 0x80, 0x21000062), item_row(kSpecialHerb, 6, 0x80, 0, 0x04),
                   item_row(kPlainItem, 6, 0), place_row(kFloorTrap, 3)});
    const bool had_controller = controller() != nullptr;
    if (had_controller) controller()->suicide();
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    if (had_controller) {
      make_controller();
      io_ = std::make_shared<battle::io_t>(*mode_, controller().get());
    }
    test_support::set_battle_texts({
        {1, {{kHerb, {"Herb"}}, {kBlade, {"Blade"}}, {kCursedBlade, {"Cursed"}}, {kShield, {"Shield"}}}},
        {2,
         {{14, {"put <item>"}},
          {15, {"got <item>"}},
          {155, {"wear <item>"}},
          {156, {"off <item>"}},
          {160, {"<unit> is cursed"}},
          {165, {"swap <item> for <item2>"}},
          {kSetMessage, {"the set shines"}}}},
    });
  }

  void grant(int32_t passive) {
    data::add_condition(player_->own_passives_mut(), passive, 0, 5.0);
    player_->refresh();
  }

  // A bag entry: `count` of a stackable item, or equipment worn by `owner`.
  static data::item_t item_of(int32_t id, int32_t count = 1) {
    data::item_t item(id, 2);
    if (!item.is_equipment()) item.set_count(count);
    return item;
  }
  static data::item_t worn(int32_t id, int32_t owner, bool sealed = false) {
    data::item_t item(id, 2);
    item.count_or_owner = owner;
    if (sealed) item.flags |= data::kItemSealed;
    return item;
  }
  int32_t carry(const data::item_t& item) { return static_cast<int32_t>(data::bag_for_write().insert(item)); }

  // A floor item lying on the cell.
  std::shared_ptr<battle::unit::litem_t> lay_item(const data::item_t& item, grid_point_t at = kPlayerCell) {
    auto made = std::make_shared<battle::unit::litem_t>(
        battle::unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(), item.unit, at, item));
    mode_->add_lower(made);
    return made;
  }
  // The floor items on the cell.
  std::vector<std::shared_ptr<battle::unit::litem_t>> items_at(grid_point_t at) {
    std::vector<std::shared_ptr<battle::unit::litem_t>> out;
    for (const auto& object : mode_->lowers.objects_on({at.x, at.y, at.x + 1, at.y + 1}))
      if (auto item = std::dynamic_pointer_cast<battle::unit::litem_t>(object)) out.push_back(item);
    return out;
  }

  // Every floor item of the battle.
  std::vector<std::shared_ptr<battle::unit::litem_t>> floor_items() {
    std::vector<std::shared_ptr<battle::unit::litem_t>> out;
    for (const auto& entry : mode_->lowers.entries())
      if (auto item = std::dynamic_pointer_cast<battle::unit::litem_t>(entry.object)) out.push_back(item);
    return out;
  }
  // Fills every cell of the room but the player's with items.
  void fill_room() {
    for (int32_t z = 2; z <= 10; ++z)
      for (int32_t x = 2; x <= 10; ++x)
        if (x != kPlayerCell.x || z != kPlayerCell.y) lay_item(item_of(kPlainItem), {x, z});
  }

  std::vector<std::string> calls(const std::string& name) const { return screen_->calls(name); }
  bool logged(const std::string& part) const {
    for (const std::string& line : calls("log"))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // The bag's items, for comparing a whole bag.
  static std::vector<data::item_t> bag_items() { return data::bag().items; }

  std::shared_ptr<battle::io_t> io_;
  std::vector<battle::logic::use_t> uses_;
  plovik::inputter::state_t menu_;
};

}  // namespace items_fixture
