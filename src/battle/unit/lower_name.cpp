// The names of floor objects in battle messages.
#include "battle/unit/litem.h"
#include "battle/unit/lower.h"
#include "data/battle/btText.h"

namespace plovik::battle::unit {

message_t& lower_name(message_t& message, lower_t& object) {
  // This must come before the kind tests, since `name()` of a lying item gives the long text
  // rather than the display name.
  if (auto* lying = dynamic_cast<litem_t*>(&object))
    return message.replace_text(placeholder_item, lying->item.display_name(), kItemColour);
  // An object without a race gets kind 0, which is in neither range, and so ends as a plain unit
  // name.
  const int32_t kind = object.race ? object.race.type() : 0;
  if (is_item_kind(kind)) return message.replace_text(placeholder_item, object.name(), kItemColour);
  if (is_trap_kind(kind)) return message.replace_text(placeholder_trap, object.name(), kTrapColour);
  return message.replace_text(placeholder_unit, object.name(), nullptr);
}

}  // namespace plovik::battle::unit
