// The passive entries the ousting kind may take from a unit: the test for
// one and the move of all of them from one unit's own set to another's.
#pragma once

#include <cstdint>
#include <vector>

#include "data/passive_set.h"

namespace plovik::data {

// Whether the entry's passive row lets the ousting kind take it: byte 42 bit
// 0x40, and for a valet user not bit 0x04 as well.
bool is_removable_passive(const condition_entry_t& entry, bool user_is_valet);

// Whether some entry of the set is removable for that user.
bool any_removable_passive(const condition_set_t& set, bool user_is_valet);

struct removable_move_t {
  std::vector<int32_t> from_ids;  // the first set's passive ids before the move
  std::vector<int32_t> to_ids;    // the second set's passive ids before the move
  bool moved = false;
};

// Moves every removable entry from `from` into `to` (entries keep their
// turns). The same set on both sides moves nothing.
removable_move_t move_removable_passives(condition_set_t& from, condition_set_t& to, bool user_is_valet);

}  // namespace plovik::data
