// What the item slots of the battle's game-state interface share: the bag
// entry tests, the throw rules of an item record, the player's passives that
// bend them, and the message log of the battle screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/io/battle_io.h"
#include "data/item.h"

namespace plovik::battle {
class message_t;
struct control_t;
namespace unit {
class player_unit_t;
}
}  // namespace plovik::battle

namespace plovik::battle::item_support {

// Group-2 messages of the item actions.
constexpr int32_t kPutDownMessage = 14;
constexpr int32_t kAppraisedMessage = 130;
constexpr int32_t kPairMessage = 134;
constexpr int32_t kEquippedMessage = 155;
constexpr int32_t kUnequippedMessage = 156;
constexpr int32_t kSealedMessage = 160;
constexpr int32_t kSwappedMessage = 165;

// Result codes of the acting slots.
constexpr int32_t kItemSwapped = 5;
constexpr int32_t kItemHandedOn = 6;

// Sealed equipment with an owner: no item operation touches it.
inline bool bound(const data::item_t& item) { return item.sealed_and_worn(); }
// The bag entry at `index`, or null.
const data::item_t* bag_entry(int32_t index);
// Throwable: bit 0x80 of the record's byte +68.
bool throwable(data::unit_record_t record);
// Bit 0x04 of the record's byte +71: the item may be thrown specially, and
// a throw of it always counts as an attack.
bool special_throw(data::unit_record_t record);
// A passive of kind 25 with bit 0x01 of its byte +17 forbids throwing.
bool throwing_forbidden(unit::unit_t& player);
// The rules' answer whether the unit can use the skill now.
bool can_use(unit::unit_t& unit, data::skill_record_t skill);
// The message as a log line.
std::string log_text(const message_t& message);
// The message with `item`'s display name in its item placeholder (and
// `second`'s in the second one).
message_t named_message(int32_t id, data::item_t item);
message_t named_message(int32_t id, data::item_t item, data::item_t second);
// Logs the line after `after`, or on the screen's second queue when it is
// null; the node that logs it.
std::shared_ptr<driver::node_t> log_after(system_t::implement_t& battle,
                                          const std::shared_ptr<driver::node_t>& after,
                                          const message_t& message);
// Runs `command` with the controller's input record made from the menu's
// state, the state's key flag taking the record's afterwards; a menu of
// null stands for a state of its own.
void with_control(inputter::state_t* menu, const std::function<void(control_t&)>& command);

}  // namespace plovik::battle::item_support
