// What equipment adds to its wearer: the stat total of a unit's equipment,
// also as if one item were put on or taken off. The per-item contribution,
// prices and consumable values are members of item_t; the refine values come
// from the level cost table.
#pragma once

#include <cstdint>

#include "data/growth.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/level_cost.h"

namespace plovik::data {

// Passive kinds the stat rules read.
constexpr info::passive kEquipmentConditionPassive{60};
constexpr info::passive kRefineBonusPassive{66};

// The four stats the equipment of `owner` in `list` adds. With `item` and
// `replace`: as if the item replaced the owner's equipment of its type; with
// `item` and without `replace`: as if the item were taken off.
unit_stats_t equipment_stats(const unit_stats_t& base, int32_t owner, const inventory_t& list,
                             const item_t* item, bool replace);

}  // namespace plovik::data
