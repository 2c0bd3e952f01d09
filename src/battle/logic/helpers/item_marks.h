// The count of identified bag items that the item-forgetting kind and its
// usefulness test share, marking undecided items unknown on the way.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item.h"

namespace plovik::battle::logic {

// Over the items with a non-zero id whose record is not always identified
// and that are no worn equipment: an item with neither the known nor the
// unknown bit becomes unknown and is not counted; an item with the known bit
// counts. Answers the count.
int32_t count_identified_items(std::vector<data::item_t>& items);

}  // namespace plovik::battle::logic
