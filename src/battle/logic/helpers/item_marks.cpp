// The identified-item count of the item-forgetting kind.
#include "battle/logic/helpers/item_marks.h"

namespace plovik::battle::logic {

// Goes over the items once and marks undecided ones unidentified in place, so a second call on the
// unchanged list alters nothing more and returns the same count.
int32_t count_identified_items(std::vector<data::item_t>& items) {
  constexpr uint8_t kDecided = data::kItemIdentified | data::kItemUnidentified;
  int32_t count = 0;
  for (data::item_t& item : items) {
    if (item.id == 0 || !item.unit || (data::unit_item_flags(item.unit) & data::kUnitAlwaysIdentified))
      continue;
    if (item.is_equipment() && item.owner() != 0) continue;
    if (!(item.flags & kDecided)) {
      item.flags = static_cast<uint8_t>((item.flags & ~data::kItemIdentified) | data::kItemUnidentified);
      continue;
    }
    // An item carrying both bits is still counted, because just the identified bit is tested.
    if (item.flags & data::kItemIdentified) ++count;
  }
  return count;
}

}  // namespace plovik::battle::logic
