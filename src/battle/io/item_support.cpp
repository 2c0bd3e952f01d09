/*
 * Small stateless helpers for item actions in battle: they test bag entries, item records and the
 * player's passives, fill item names into messages, and queue the resulting log lines. Messages
 * pass from named_message through log_text to log_after, which chains them to a driver node. The
 * pointer from bag_entry leads into the live bag list, so a caller copies the item before anything
 * alters the bag.
 */
#include "battle/io/item_support.h"

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "plib/string_cast.h"

namespace plovik::battle::item_support {
namespace item_support_local {

constexpr uint8_t kThrowable = 0x80;   // record byte +68
constexpr uint8_t kSpecial = 0x04;     // record byte +71
constexpr int32_t kThrowRule = 25;     // passive kind
constexpr uint8_t kNoThrowing = 0x01;  // byte +17 of a kind-25 row

}  // namespace item_support_local
using namespace item_support_local;

const data::item_t* bag_entry(int32_t index) {
  const data::inventory_t& list = data::bag();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

bool throwable(data::unit_record_t record) { return record && (record.flags(0) & kThrowable) != 0; }

bool special_throw(data::unit_record_t record) {
  return record && (record.flags(unit::record_byte::kUnit71) & kSpecial) != 0;
}

bool throwing_forbidden(unit::unit_t& player) {
  if (!player.has_passive(kThrowRule)) return false;
  // The shift binds tighter than the mask, so this tests bit 0x01 of the second-lowest byte of
  // target(): 0x0100 forbids throwing, 0x0001 does not. One matching row is enough.
  for (const data::passive_record_t& row : player.passives_of(kThrowRule))
    if ((static_cast<uint32_t>(row.target()) >> 8 & kNoThrowing) != 0) return true;
  return false;
}

bool can_use(unit::unit_t& unit, data::skill_record_t skill) {
  return call_or(rules_table().can_use_skill, true, unit, skill);
}

std::string log_text(const message_t& message) { return to_string_t(message.str()).to_std_string(); }

message_t named_message(int32_t id, data::item_t item) {
  message_t message(id, 0);
  message.replace_text(placeholder_item, item.display_name(), kItemColour);
  return message;
}

message_t named_message(int32_t id, data::item_t item, data::item_t second) {
  message_t message = named_message(id, std::move(item));
  message.replace_text(placeholder_item2, second.display_name(), kItemColour);
  return message;
}

std::shared_ptr<driver::node_t> log_after(system_t::implement_t& battle,
                                          const std::shared_ptr<driver::node_t>& after,
                                          const message_t& message) {
  Interface::interface_t& screen = *battle.screen;
  std::shared_ptr<driver::node_t> line = screen.log(log_text(message));
  return after ? driver::push(after, std::move(line)) : driver::push(screen.driver_b(), std::move(line));
}

void with_control(inputter::state_t* menu, const std::function<void(control_t&)>& command) {
  inputter::state_t own;
  inputter::state_t& state = menu ? *menu : own;
  control_t control = control_t::from(state, read_device_frame());
  command(control);
  // Copied back only after the command has run, so a change it makes to fresh_keys reaches the
  // menu. With a null menu the value goes into the local state and is dropped.
  state.accept_input = control.fresh_keys;
}

}  // namespace plovik::battle::item_support
