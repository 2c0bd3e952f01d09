/*
 * Carries one use from start to finish over a single resolution_t, with the player's entry points
 * built around it. The use is opened and its targets sought first; the participant, target and
 * after-steps run only if there is a target or something to show. The item steps run in both
 * cases, while the closing step is kept for uses that stood. The entry points fill in the
 * arguments and reduce the result to what their callers need. The hooks sit in one shared object
 * that the steps look up when they need it.
 */
#include "battle/logic/resolve/resolve_use.h"

#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/logic/warp/position_records.h"
#include "battle/rules/walk.h"
#include "battle/unit/litem.h"
#include "battle/unit/unit.h"
#include "data/inventory.h"

namespace plovik::battle::logic {

resolve_hooks_t& resolve_hooks() {
  static resolve_hooks_t hooks;
  return hooks;
}

// Needs a user with an owner, since battle is bound to it; resolve_use checks that first. user_ref
// stays null for a unit that no shared pointer holds.
resolution_t::resolution_t(unit::unit_t& user, use_t& use, const resolve_args_t& args)
    : user(user),
      use(use),
      args(args),
      battle(*user.owner),
      turned(args.turned),
      forced(args.forced),
      flags(args.flags ? *args.flags : use_flags{0}),
      effective(use.effective()) {
  if (const std::shared_ptr<unit::object_t> shared = user.weak_from_this().lock())
    user_ref = std::static_pointer_cast<unit::unit_t>(shared);
  player = battle.player();
  is_player = player.get() == &user;
  is_valet = !is_player && (ally_flags(user) & 0x02) != 0;
  start_cell = {user.area().x0, user.area().y0};
  defeat.effective = effective;
  defeat.use_record_id = use.record ? use.record.id() : 0;
}

int32_t resolve_use(unit::unit_t& user, use_t& use, const resolve_args_t& args) {
  if (!user.owner || !args.orders) return 0;
  resolution_t r(user, use, args);
  open_use(r);
  find_targets(r);
  if (!r.targets.empty() || r.show) {
    make_participants(r);
    run_global_before(r);
    run_targets(r);
    run_global_after(r);
    if (r.use.on_done) r.use.on_done(r.act->orders);
    if (r.act->hit_mark_a && args.follow_up) *args.follow_up = follow_up_test(use, *r.user_part, r.all);
    if (r.defeat.defeated_special && resolve_hooks().special_defeat)
      resolve_hooks().special_defeat(
          user, *r.act,
          [&r](act::action_t& act, int32_t& slot, int32_t* reason, unit::unit_t* killer, unit::unit_t& victim,
               bool flag) { return settle_defeat(r.defeat, act, slot, reason, killer, victim, flag); });
  }
  finish_items(r);
  // Leaving here skips end_use, so a use that did not stand is not closed or charged.
  if (!r.stood()) return 0;
  end_use(r);
  return r.result;
}

int8_t run_use(act::order_list_t& orders, unit::unit_t& user, use_t& use, const confusion_t* confusion,
               std::shared_ptr<walk_record_t>* walk_out, bool turned) {
  const horizontal_t<int> before{user.area().x0, user.area().y0};
  const use_flags flags = kPlayerUseFlags;
  resolve_args_t args;
  args.orders = &orders;
  args.turned = turned;
  args.confusion = confusion;
  args.forced = 1;
  args.flags = &flags;
  args.walk_out = walk_out;
  const int32_t result = resolve_use(user, use, args);
  // A changed cell outranks the result: -1 is returned even when the use itself gave 0. Otherwise
  // results 1 and 2 both become 1.
  if (horizontal_t<int>{user.area().x0, user.area().y0} != before) return -1;
  return result != 0 ? 1 : 0;
}

int8_t run_command(act::order_list_t& orders, unit::unit_t& user, use_t& use,
                   std::shared_ptr<walk_record_t>* walk_out, bool turned) {
  begin_command(&user);
  return run_use(orders, user, use, nullptr, walk_out, turned);
}

void begin_command(unit::unit_t* unit) {
  open_position_records(data::dung2());
  if (unit) unit->remembered_targets.clear();
}

bool use_bag_item_backwards(act::order_list_t& orders, unit::unit_t& unit) {
  if (!unit.owner) return false;
  data::inventory_t& bag = data::bag_for_write();
  if (bag.empty()) return false;
  size_t index = bag.size() - 1;
  if (unit.race_id() != 0) {
    // The bag's size serves as the not-found mark, and the first slot with the id wins.
    index = bag.size();
    for (size_t i = 0; i < bag.size(); ++i)
      if (bag[i].id == unit.race_id()) {
        index = i;
        break;
      }
    if (index == bag.size()) return false;
  }
  const data::skill_record_t record = data::find_skill_record(bag[index].id);
  if (!record) return false;
  const int32_t facing = unit.dir;
  // Half a turn on eight directions: 1 becomes 5 and 6 becomes 2.
  unit.dir = (facing + 4) % 8;
  // Used from its bag slot: the stack shrinks by the ordinary consumption.
  use_t use(static_cast<int32_t>(index), record, 0);
  use.display = use.record;
  const use_flags flags = kPlayerUseFlags;
  resolve_args_t args;
  args.orders = &orders;
  args.forced = 1;
  args.flags = &flags;
  const int32_t result = resolve_use(unit, use, args);
  // Restored whatever the result, which also undoes a turn made during the use, such as one from
  // confusion.
  unit.dir = facing;
  return result != 0;
}

}  // namespace plovik::battle::logic
