// The end of a use that stood: costs and their TP messages, the position
// records, the item consumed, the warp ended and the act action appended.
#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/logic/use/use_ids.h"
#include "battle/logic/warp/position_records.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/unit/litem.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

// A row cost of 127 stands for all the MP the player has: with 35 MP the cost becomes 35 and
// leaves 0.
constexpr int32_t kAllMp = 127;
// Bit of the battle state byte: the player's uses cost no MP.
constexpr uint8_t kMpFreeMark = 0x02;
constexpr uint8_t kEquipmentFlag = 0x01;
constexpr uint8_t kSealedFlag = 0x20;

// A row with bit 0x40 of byte 82 is paid for only at an outcome of 2 or more; other rows are paid
// for at any outcome. A use is free only when kCostFree and kAnnounce are both set.
bool pays(const resolution_t& r) {
  const bool connected = r.outcome >= 2 || !row_flag(r.effective, 82, 0x40);
  const bool free_use = (r.flags & kCostFree) && (r.flags & kAnnounce);
  return connected && !free_use;
}

std::shared_ptr<act::speech_lines_t> tp_lines(unit::unit_t& payer, int32_t before, int32_t after) {
  const int32_t message = tp_message(before, after);
  if (!message) return nullptr;
  return std::make_shared<act::speech_lines_t>(payer.reaction(message, 0));
}

// A valet has no TP of its own here: the cost comes off the player's TP, and the player's TP-free
// passive waives it. The lines are still spoken by the valet.
void pay_valet_tp(resolution_t& r) {
  const int32_t cost = r.use.record ? r.use.record.resolution_byte() : 0;
  if (!r.is_valet || cost < 1 || !pays(r)) return;
  if (r.player && r.player->has_passive(kTpFreePassive)) return;
  const int32_t before = unit::player_tp();
  const int32_t after = before - cost;
  unit::set_player_tp(after);
  auto* shown = r.act->push<act::show_consumed_t>(r.user.id());
  shown->tp = after;
  shown->tp_maximum = config_int(kMaxTpConfig, 1);
  shown->lines = tp_lines(r.user, before, after);
}

void pay_player_costs(resolution_t& r) {
  if (!r.is_player || !pays(r) || !r.use.record) return;
  const data::skill_record_t rec = r.use.record;
  const int32_t mp = unit::player_mp();
  int32_t mp_cost = rec.count();
  if (mp_cost == kAllMp) mp_cost = std::max(mp, 1);
  // The battle's mark waives only the MP; DP and TP are still charged.
  const bool pay_mp = mp_cost >= 1 && !(r.battle.battle_state & kMpFreeMark);
  const int32_t dp_cost = rec.level_value();
  const bool pay_dp = dp_cost >= 1;
  const int32_t tp_cost = static_cast<int8_t>(rec.resolution_byte());
  const bool pay_tp = tp_cost >= 1 && !r.user.has_passive(kTpFreePassive);
  // Leaves before the push, so a use without costs adds no empty display order.
  if (!pay_mp && !pay_dp && !pay_tp) return;
  auto* shown = r.act->push<act::show_consumed_t>(r.user.id());
  if (pay_mp) {
    shown->mp = mp - mp_cost;
    shown->mp_maximum = unit::player_max_mp();
    unit::set_player_mp(mp - mp_cost);
  }
  if (pay_dp) {
    const int32_t maximum = unit::player_max_dp(r.user);
    // DP stops at 0: 30 DP against a cost of 50 leaves 0. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    const int32_t after = std::clamp(unit::player_dp_capped(r.user) - dp_cost, 0, std::max(maximum, 0));
    shown->dp = after;
    shown->dp_maximum = maximum;
    unit::set_player_dp(after);
  }
  if (pay_tp) {
    const int32_t before = unit::player_tp();
    shown->tp = before - tp_cost;
    shown->tp_maximum = config_int(kMaxTpConfig, 1);
    shown->lines = tp_lines(r.user, before, before - tp_cost);
    unit::set_player_tp(before - tp_cost);
  }
}

void store_position(resolution_t& r) {
  // Both row flags must be set. The cell kept is the top-left one of the user's area, and a
  // valet's record is also keyed by its race id.
  if (!row_flag(r.use.record, 80, 0x20) || !row_flag(r.use.record, 77, 0x08)) return;
  const int32_t cell = stratum::cell_index({r.user.area().x0, r.user.area().y0});
  if (r.is_player)
    store_player_position(data::dung2(), cell, r.user.dir);
  else if (r.is_valet)
    store_valet_position(data::dung2(), r.user.race_id(), cell, r.user.dir);
}

// One of the bag entry's stack, or the entry itself; false when passed over.
bool consume_entry(data::inventory_t& bag, size_t index) {
  data::item_t& entry = bag[index];
  // An ordinary stack of 3 becomes 2 and the entry stays; a stack of 1 falls through to the erase.
  if (!(entry.flags & kEquipmentFlag) && entry.count() > 1) {
    entry.set_count(entry.count() - 1);
    return true;
  }
  // Sealed equipment with a count above 0 can't be used up; returning false lets the caller try
  // the next entry with the same id.
  if ((entry.flags & kEquipmentFlag) && (entry.flags & kSealedFlag) && entry.count() > 0) return false;
  if ((entry.flags & kEquipmentFlag) && entry.count() > 0) {
    entry.set_count(0);
    // Equipment with a count above 0 bears on the cached passives, so they are invalidated before
    // the entry goes.
    data::invalidate_passives();
  }
  bag.erase(index);
  return true;
}

void consume_item(resolution_t& r) {
  if (r.use.item_id == 0) return;
  // An item lying on the floor loses one from its stack, or leaves the object list with an erase
  // order when it was the last. One in flight, or whose object is gone, is left alone.
  if (!r.use.from_bag()) {
    const auto lying = std::dynamic_pointer_cast<unit::litem_t>(r.use.item.lock());
    if (!lying || r.use.in_flight()) return;
    if (lying->item.count() >= 2) {
      lying->item.set_count(lying->item.count() - 1);
      return;
    }
    r.battle.lowers.remove(lying->id());
    r.battle.lowers.touch();
    r.act->push<act::erase_actor_t>(lying->id());
    return;
  }
  data::inventory_t& bag = data::bag_for_write();
  const size_t slot = static_cast<size_t>(r.use.bag_slot);
  if (r.use.bag_slot < 0 || slot >= bag.size()) return;
  // The search starts at the used slot and wraps round, because an entry may be passed over: slot
  // 3 of 6 is tried as 3, 4, 5, 0, 1, 2.
  for (size_t i = slot; i < bag.size(); ++i)
    if (bag[i].id == r.use.item_id && consume_entry(bag, i)) return;
  for (size_t i = 0; i < slot && i < bag.size(); ++i)
    if (bag[i].id == r.use.item_id && consume_entry(bag, i)) return;
}

void end_warp(resolution_t& r) {
  if (!r.args.warping) return;
  // The anchor is fetched before put_back and held by a shared pointer, as the marks below still
  // need its side. Only a non-player user with an AI log gets a mark, and which one depends on
  // whether the anchor is the player or a valet.
  const std::shared_ptr<unit::unit_t> anchor = r.args.warping->anchor_unit();
  r.args.warping->put_back();
  if (r.is_player || !anchor || !r.user.ai_log) return;
  const data::dung2_t& run = data::dung2();
  if (ally_flags(*anchor) & 0x01)
    r.user.ai_log->run_mark_a = run.fourth_value;
  else if (ally_flags(*anchor) & 0x02)
    r.user.ai_log->run_mark_b = run.fifth_value;
}

}  // namespace

int32_t tp_message(int32_t before, int32_t after) {
  // Reaching 0 is tested first, so 15 to 0 gives 34 and not 33. Going from 21 to 20 or from 12 to
  // 9 gives 33; 9 to 5 crosses no threshold and gives 0.
  if (after < 1 && before >= 1) return 34;
  if ((after < 11 && before >= 11) || (after < 21 && before >= 21)) return 33;
  return 0;
}

// The cost and item steps push their displays into r.act, so they come before it is appended to
// the orders. The position is stored before end_warp puts the warp back, while the cell comparison
// below reads the area after it.
void end_use(resolution_t& r) {
  pay_valet_tp(r);
  store_position(r);
  pay_player_costs(r);
  consume_item(r);
  end_warp(r);
  r.args.orders->push_back(r.act);
  if (r.args.walk_out && r.user_part && r.user_part->walk_record) *r.args.walk_out = r.user_part->walk_record;
  const horizontal_t<int> now{r.user.area().x0, r.user.area().y0};
  if (ally_flags(r.user) != 0 && now == r.start_cell) {
    if (resolve_hooks().standing_follow) resolve_hooks().standing_follow(*r.args.orders, r.user);
  } else if (!r.is_player && resolve_hooks().follow_update) {
    resolve_hooks().follow_update(*r.args.orders, r.user);
  }
}

int32_t follow_up_test(const use_t& use, participant_t& user, const participant_list_t& all) {
  unit::unit_t* unit = user.unit_ptr;
  // Only the battle's player can follow up.
  if (!unit || !unit->owner || unit->owner->player().get() != unit) return 0;
  if (use.in_flight() || use.cause || unit->hp() < 1.0 || unit->has_passive(kFollowUpBlockPassive)) return 0;
  if (!row_flag(use.effective(), 79, 0x02)) return 0;
  for (const participant_t* part : all) {
    if (!part->shown_258) continue;
    for (const data::passive_record_t& entry : part->unit_ptr->passives_of(kFollowUpPassive)) {
      const double v = entry.first_amount();
      // An amount of 1 or more succeeds without a draw, and 0 or less is skipped without one. With
      // 0.3 and then 1.0, one draw is made and the second entry decides if it fails, so the order
      // of entries affects how far the random stream moves.
      if (v >= 1.0) return 1;
      if (v > 0.0 && dungeon_chance(v, dungeon_stream::random)) return 1;
    }
  }
  return 0;
}

}  // namespace plovik::battle::logic
