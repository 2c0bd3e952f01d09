// What the level, curse and appraisal kinds share: their plain and item lines, the
// target test of the bag kinds, the chance memo and the bag's piece pick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/use/action_base.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/item.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic::level_curse_lines {

// Message `id` as it is.
void log_plain(act::action_t& act, int32_t id);
// Message `id` with the item's display name.
void log_item(act::action_t& act, int32_t id, data::item_t& item);

// The target is alive and not of an object kind.
bool open_target(const participant_t& target);

// The row's chance for the target, drawn once per unit in a use and answered
// alike afterwards.
bool remembered_chance(has_is_hit_t& kind, participant_t& target, data::skill_record_t row);

// A uniform index below `count` (at least 1) from the dungeon record's pick engine.
size_t pick_index(size_t count);

}  // namespace plovik::battle::logic::level_curse_lines
