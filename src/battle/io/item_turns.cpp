// The item slots that hand the player's turn to the rules: using an item
// from the bag or from underfoot, throwing one, and stepping on the trap
// underfoot.
#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/io/item_support.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/rules_link.h"
#include "battle/scene/event_collector.h"
#include "battle/scene/main.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "data/game_state.h"
#include "data/inventory.h"

namespace plovik::battle {
namespace item_turns_local {

using namespace item_support;
using node_ptr = std::shared_ptr<driver::node_t>;

// Keeps the thrown item's figure hidden until the throw shows it: a start
// node the use carries, the hiding chained after `after` (the first queue
// when it is null).
node_ptr hide_until_thrown(Interface::interface_t& screen, const node_ptr& after, unit::object_t& thrown) {
  // The hide step gets only a weak reference to this node, so the returned pointer has to be kept.
  // The throw record holds it until throw_use passes it into the use.
  auto start = std::make_shared<driver::node_t>();
  node_ptr hide = screen.hide_actor(thrown.id(), std::weak_ptr<void>(start), true, false, -1);
  if (after)
    driver::push(after, std::move(hide));
  else
    driver::push(screen.driver_a(), std::move(hide));
  return start;
}

logic::use_t throw_use(const io_t::throw_record_t& record) {
  return logic::use_t(record.thrown, record.action, record.skill, record.start);
}

// The sub-types (unit record +32) of items whose use completes with a callback.
constexpr int32_t kAppraisalItem = 1;
constexpr int32_t kPairItem = 3;
constexpr int32_t kQuietItem = 6;

}  // namespace item_turns_local
using namespace item_turns_local;

// ---- Throwing ----

bool io_t::prepare_throw(int32_t index, throw_record_t& out, int32_t kind) {
  // Clears what an earlier throw left behind. A refusal further down can still leave the action,
  // player or skill filled in, so callers read the record only after true.
  out = throw_record_t{};
  out.action = action_skill(kind);
  const auto player = system->player_unit();
  if (!out.action || !player) return false;
  out.player = player;
  const data::item_t* entry = bag_entry(index);
  if (!entry || bound(*entry) || !entry->unit || !throwable(entry->unit)) return false;
  out.skill = throw_skill(entry->id);
  if (!out.skill) return false;

  // Every step that may fail runs before the bag, the owner or the gauge change.
  data::inventory_t& list = data::bag_for_write();
  // bag_entry has already checked the index against the bag's size, so this access stays in range.
  // The reference is to the live entry, which the steps below modify.
  data::item_t& thrown = list[static_cast<size_t>(index)];
  // Only asks whether the piece can come off. The bag's own entry is taken off further down, once
  // the dropped object exists.
  const bool unequip = thrown.is_equipment() && list.unequip_check(&thrown) == data::kItemAllowed;
  // The object on the floor is made from a copy, so the bag stays as it was if the drop fails. The
  // copy is unequipped and cut to a single item: from a stack of 12, a copy with count 1 is
  // dropped.
  data::item_t copy = thrown;
  if (unequip) copy.unequip();
  if (!copy.is_equipment() && copy.count() > 1) copy.set_count(1);
  const horizontal_t<int> cell{player->area().x0, player->area().y0};
  // The thrown item must exist as an object on the map before the rules can use it, so it is first
  // dropped on the player's cell. Without an object the throw is refused with the bag unchanged.
  const entry_t made = system->drop_item(copy.unit, cell, copy, {}, false);
  if (!made.object) return false;
  out.thrown = std::dynamic_pointer_cast<unit::lower_t>(made.object);

  // The worn piece comes off before it leaves the bag, and the player's HP is refreshed to match
  // the changed equipment.
  if (unequip) {
    thrown.unequip();
    refresh_player_hp();
  }
  // `thrown` refers into the list that shrinks here, so nothing reads it afterwards.
  list.remove_one(&thrown, false);
  // Chained after the drop's own node, so that the figure is hidden once that node has had its
  // turn; without a node the hiding goes to the first queue.
  out.start = hide_until_thrown(*system->screen, made.node, *made.object);
  return true;
}

int32_t io_t::aim_item(int32_t index, inputter::state_t& input, int32_t kind) {
  throw_record_t record;
  // A refusal has left the bag untouched. After true the item has already left the bag, before the
  // rules run the throw.
  if (!prepare_throw(index, record, kind)) return camp::kRefused;
  logic::use_t use = throw_use(record);
  run_player_use(static_cast<unit::player_unit_t&>(*record.player), &input, use);
  return kItemHandedOn;
}

int32_t io_t::act_on_floor_item(const std::shared_ptr<data::item_t>& item, bool&, inputter::state_t& input,
                                int32_t kind) {
  throw_record_t record;
  record.action = action_skill(kind);
  const auto player = system->player_unit();
  if (!item || !record.action || !player) return camp::kRefused;
  record.player = player;
  // Looks under the player for an item with the same id that can be thrown. The callback answers
  // false for objects that do not qualify and true once it has settled on one, even if splitting
  // the stack then fails.
  system->lowers.for_each_on(player->area(), [&](const unit::lower_t& object) {
    auto* lying = dynamic_cast<const unit::litem_t*>(&object);
    if (!lying || lying->item.id != item->id || !throwable(lying->item.unit)) return false;
    const data::skill_record_t skill = throw_skill(lying->item.id);
    if (!skill) return false;
    record.skill = skill;
    // The walk hands out const objects, but the use needs a shared, changeable handle and a stack
    // must have its count lowered.
    auto floor_item = std::const_pointer_cast<unit::litem_t>(
        std::static_pointer_cast<const unit::litem_t>(lying->shared_from_this()));
    // Equipment and single items fly as the very object that lies there. Nothing new is dropped,
    // so there is no figure to hide and record.start stays empty.
    if (floor_item->item.is_equipment() || floor_item->item.count() < 2) {
      record.thrown = floor_item;
      return true;
    }
    // One of the stack flies; the rest stays where it lies.
    data::item_t one = floor_item->item;
    one.set_count(1);
    // The stack is reduced only after the single item has been dropped: a stack of 5 becomes 4 on
    // the floor and 1 in flight. If the drop fails, the stack keeps its 5 and record.thrown stays
    // null, which leads to the refusal below.
    const entry_t made = system->drop_item(one.unit, floor_item->corner(), one, {}, true);
    if (!made.object) return true;
    floor_item->item.set_count(floor_item->item.count() - 1);
    record.thrown = std::dynamic_pointer_cast<unit::lower_t>(made.object);
    record.start = hide_until_thrown(*system->screen, made.node, *made.object);
    return true;
  });
  if (!record.thrown) return camp::kRefused;
  logic::use_t use = throw_use(record);
  run_player_use(*player, &input, use);
  return kItemHandedOn;
}

// ---- Using ----

int32_t io_t::run_item_use(unit::player_unit_t& player, const data::item_t& item, logic::use_t& use,
                           inputter::state_t* input, const data::item_t* second, const data::item_t* third) {
  // Equipment and items without a unit record count as sub-type 0, which matches none of the cases
  // below, so their use gets no completion callback.
  const int32_t sub_type = item.unit && !item.is_equipment() ? item.unit.sub_type() : 0;
  if (sub_type == kAppraisalItem && third) {
    // An item kind becomes known for the run; an appraised piece of
    // equipment is known by itself, and the camp has marked its bag entry
    // before handing over this copy.
    if (!third->is_equipment()) data::appraise_item_kind(third->id);
    // The callback runs when the use completes, so it holds its own copy of the item instead of
    // the caller's pointer. It also holds `this`, so the interface must still exist then.
    use.on_done = [this, appraised = *third](logic::use_t::suborder_list_t& list) mutable {
      call_if(rules_table().append_log_line, list, log_text(named_message(kAppraisedMessage, appraised)));
      identify_floor_items(appraised.id, list);
    };
  } else if (sub_type == kPairItem && second && third) {
    // Both items are copied into the callback for the same reason, in the order in which the
    // message names them.
    use.on_done = [first = *second, then = *third](logic::use_t::suborder_list_t& list) {
      call_if(rules_table().append_log_line, list, log_text(named_message(kPairMessage, first, then)));
    };
  } else if (sub_type == kQuietItem && third) {
    // Sets a callback that adds nothing, instead of leaving on_done unset as for ordinary items.
    use.on_done = [](logic::use_t::suborder_list_t&) {};
  }
  return run_player_use(player, input, use);
}

void io_t::identify_floor_items(int32_t id, logic::use_t::suborder_list_t& list) {
  if (id == 0) return;
  for (const auto& entry : system->lowers.entries()) {
    auto* lying = dynamic_cast<unit::litem_t*>(entry.object.get());
    // Items already identified are passed over, so a footer is added only for those whose state
    // changes here.
    if (!lying || lying->item.id != id || lying->item.is_identified()) continue;
    // Set before label() is read for the footer, so the text is made from the identified item.
    lying->item.set_identified(true);
    call_if(rules_table().append_footer, list, static_cast<uint32_t>(lying->id()),
            lying->label().to_std_string());
  }
}

int32_t io_t::use_item_with(int32_t index, inputter::state_t& input, const data::item_t* before,
                            const data::item_t* target) {
  const data::item_t* entry = bag_entry(index);
  const auto player = system->player_unit();
  if (!entry || !player) return camp::kRefused;
  const data::skill_record_t skill = data::find_skill_record(entry->id);
  if (!skill) return camp::kRefused;
  // Copied because `entry` points into the bag, which the use may change while it runs. The use
  // itself refers to the item by its bag index.
  const data::item_t used = *entry;
  logic::use_t use(index, skill, 0);
  run_item_use(*player, used, use, &input, before, target);
  return kItemHandedOn;
}

std::optional<logic::use_t> io_t::underfoot_use(const data::item_t& item, unit::player_unit_t& player,
                                                int32_t parameter) {
  const auto found = find_item_underfoot(item);
  const data::skill_record_t skill = data::find_skill_record(item.id);
  // can_use falls back to true when the rules supply no answer, so the object and the skill record
  // then decide alone.
  if (!found || !skill || !can_use(player, skill)) return std::nullopt;
  // The use carries the object found on the floor, where a use from the bag carries an index.
  return logic::use_t(std::static_pointer_cast<unit::object_t>(found), skill, parameter);
}

// Goes straight to the turn command without run_item_use, so no completion callback is attached.
// It dereferences `main`, which callers must have checked. The null menu gives the command a fresh
// input state, and no menu's key flag is altered.
void io_t::hand_to_turn(unit::player_unit_t& player, logic::use_t& use) {
  const bool flag = call_or(rules_table().pc_flag, uint8_t{0}, player) != 0;
  with_control(nullptr, [&](control_t& control) { main->command_use(player, flag, control, use); });
}

int32_t io_t::use_floor_item_with(const std::shared_ptr<data::item_t>& item, inputter::state_t& input,
                                  const data::item_t* before, const data::item_t* target) {
  const auto player = system->player_unit();
  if (!item || !player) return camp::kRefused;
  std::optional<logic::use_t> use = underfoot_use(*item, *player, 0);
  if (!use) return camp::kRefused;
  run_item_use(*player, *item, *use, &input, before, target);
  return kItemHandedOn;
}

int32_t io_t::use_floor_item(const std::shared_ptr<data::item_t>& item, inputter::state_t& input) {
  // With no target item none of the special cases in run_item_use applies, so the use runs without
  // a callback.
  return use_floor_item_with(item, input, nullptr, nullptr);
}

int32_t io_t::use_item_skill(int32_t index, int32_t parameter, int32_t) {
  const data::item_t* entry = bag_entry(index);
  const auto player = system->player_unit();
  if (!entry || !player || !main) return camp::kRefused;
  const data::skill_record_t skill = data::find_skill_record(entry->id);
  if (!skill) return camp::kRefused;
  logic::use_t use(index, skill, parameter);
  // `parameter` is already inside the use, where use_item_with passes 0.
  hand_to_turn(*player, use);
  return kItemHandedOn;
}

int32_t io_t::use_floor_item_skill(const std::shared_ptr<data::item_t>& item, int32_t parameter) {
  const auto player = system->player_unit();
  if (!item || !player || !main) return camp::kRefused;
  std::optional<logic::use_t> use = underfoot_use(*item, *player, parameter);
  if (!use) return camp::kRefused;
  hand_to_turn(*player, *use);
  return kItemHandedOn;
}

// ---- Traps ----

int32_t io_t::use_object_skill(int32_t unit_id) {
  const auto player = system->player_unit();
  const auto trap = find_trap_underfoot(data::find_unit_record(unit_id));
  if (!player || !trap || !main) return camp::kRefused;
  // Created before the event because trap_event fills it. The collected messages are then played
  // after the event's node, followed by the wait.
  event_collector_t messages(*system, *system->screen);
  const main_t::event_result_t result = main->trap_event(*trap, *player, messages, true);
  messages.play_after(result.node);
  messages.append_wait(result.node);
  // An event that yields no node counts as refused, though a trap was found.
  return result.node ? kItemHandedOn : camp::kRefused;
}

}  // namespace plovik::battle
