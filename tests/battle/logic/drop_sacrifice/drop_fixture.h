// The dropping and sacrifice tests' fixture: a room with the player, item
// records of the four kinds the bag holds (consumables, weapons, protectors,
// accessories), the messages the kinds log, a recording battle screen, and
// an act action with participants for calling a kind directly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/use/action_base.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/litem.h"
#include "data/inventory.h"
#include "data/records.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"
#include "support/battle_texts.h"

namespace drop_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
using item_t = plovik::data::item_t;

constexpr int32_t kHerb = 0x02000100;          // type 6
constexpr int32_t kPebble = 0x02000101;        // type 6
constexpr int32_t kSword = 0x03000100;         // type 7, a weapon
constexpr int32_t kMail = 0x03000200;          // type 8, a protector
constexpr int32_t kRing = 0x03000300;          // type 9, an accessory
constexpr int32_t kGuardPassive = 0x24000300;  // passive 12
constexpr int32_t kReactingRace = 0x01000710;  // byte 70 bit 5: the unit reacts to blows

inline record_t item_row(int32_t id, int32_t type) {
  using L = plovik::data::unit_layout;
  record_t r = race_row(id, 1, type);
  r.set(L::stack_limit_or_weapon_kind, 9).set(L::initial_stack, 1);
  return r;
}

class DropTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    using L = plovik::data::unit_layout;
    record_t reacting = race_row(kReactingRace, 1);
    reacting.set(L::flags, uint8_t{0x20}, 2);
    set_tables({passive_row(kGuardPassive, 12)}, {}, {},
               {reacting, item_row(kHerb, 6), item_row(kPebble, 6), item_row(kSword, 7), item_row(kMail, 8),
                item_row(kRing, 9)});
    test_support::set_battle_texts({{1,
                                     {{race_of_size(1), {"Hero"}},
                                      {kReactingRace, {"Ogre"}},
                                      {kHerb, {"Herb"}},
                                      {kPebble, {"Pebble"}},
                                      {kSword, {"Sword"}},
                                      {kMail, {"Mail"}},
                                      {kRing, {"Ring"}}}},
                                    {2,
                                     {{28, {"<unit> has <num> HP left"}},
                                      {129, {"<unit> was sacrificed"}},
                                      {138, {"Items fell"}},
                                      {275, {"Lost <item>"}}}}});
    screen_ = new test_support::battle_screen_double_t();
    mode_->screen.reset(screen_);
    logic::register_decision_log_services(battle::rules_table());
  }

  // The room: 9 x 7 cells inside the walls, the player in the middle.
  void open_room() {
    ASSERT_TRUE(build_floor({"###########", "#111111111#", "#111111111#", "#111111111#", "#111111111#",
                             "#111111111#", "#111111111#", "#111111111#", "###########"}));
    player_ = put_unit(unit_recipe_t{}.at({5, 4}).sides(1, 0));
  }

  // An act action of the row by `user` with participants for it and the
  // target, the target's subject hit (state 2).
  void begin(data::skill_record_t made, const std::shared_ptr<battle::unit::unit_t>& user,
             const std::shared_ptr<battle::unit::unit_t>& target, bool option = true) {
    act_ = std::make_shared<battle::act::action_t>(battle::act::user_t(*user, false, false), nullptr, option,
                                                   made, data::skill_record_t{});
    user_ = std::make_unique<logic::participant_t>(user);
    target_ = target == user ? nullptr : std::make_unique<logic::participant_t>(target);
    this->target().refresh_hp();
    use_ = std::make_unique<logic::use_t>(made, std::weak_ptr<battle::unit::unit_t>{}, 0);
    kind_ = logic::make_drop_sacrifice_kind(act_.get(), user_.get(), use_.get(), made, {});
    ASSERT_NE(kind_, nullptr);
    subject_ = &logic::subject_of(*act_, *target);
    subject_->hit = 2;
  }
  logic::participant_t& target() { return target_ ? *target_ : *user_; }
  bool apply() { return kind_->apply(*subject_, target()); }

  // A row of the code with parameters P1 to P3.
  data::skill_record_t row(int32_t code, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0) {
    return skill(skill_row_t(0x11000100).effect(code).param(0, p1).param(1, p2).param(2, p3));
  }

  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<0>*>(sub.get()))
        out.emplace_back(line->text.c_str());
    return out;
  }
  template <class Kind>
  std::vector<const Kind*> suborders() const {
    std::vector<const Kind*> out;
    for (const auto& sub : act_->orders)
      if (auto* found = dynamic_cast<const Kind*>(sub.get())) out.push_back(found);
    return out;
  }

  // The floor items by id, with their cells.
  struct floor_item_t {
    int32_t id;
    point_t cell;
  };
  std::vector<floor_item_t> floor_items() const {
    std::vector<floor_item_t> out;
    for (const auto& entry : mode_->lowers.entries())
      if (auto* item = dynamic_cast<const battle::unit::litem_t*>(entry.object.get()))
        out.push_back({item->item.id, item->corner()});
    return out;
  }

  static void fill_bag(std::vector<item_t> items) { plovik::data::bag_for_write().items = std::move(items); }
  static std::vector<int32_t> bag_ids() {
    std::vector<int32_t> ids;
    for (const item_t& item : plovik::data::bag()) ids.push_back(item.id);
    return ids;
  }
  // Equipment worn by `owner` (0: not worn), sealed or not.
  static item_t equipment(int32_t id, int32_t owner, bool sealed = false) {
    item_t item(id, 2);
    item.count_or_owner = owner;
    if (sealed) item.flags |= plovik::data::kItemSealed;
    return item;
  }

  test_support::battle_screen_double_t* screen_ = nullptr;
  std::shared_ptr<test_unit_t> player_;
  std::shared_ptr<battle::act::action_t> act_;
  std::unique_ptr<logic::participant_t> user_;
  std::unique_ptr<logic::participant_t> target_;
  std::unique_ptr<logic::use_t> use_;
  logic::kind_ptr kind_;
  battle::act::subject_t* subject_ = nullptr;
};

}  // namespace drop_fixture
