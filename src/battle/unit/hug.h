// A grapple: the holder owns the record through its hug field, the held unit
// refers to it through its hugged-by field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/unit/unit_fwd.h"

namespace plovik::battle::unit {

struct hug_t {
  unit_id_t holder_id = 0;
  unit_id_t held_id = 0;
  std::weak_ptr<unit_t> holder;
  std::weak_ptr<unit_t> held;
  // Kept by the grapple rule; saved and restored unchanged.
  std::array<int32_t, 2> values{};
};

}  // namespace plovik::battle::unit
