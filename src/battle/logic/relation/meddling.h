// The stack of meddling treatments that companions in follow mode push while
// they decide, and that the relation test reads.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "stratum/grid/grid_types.h"

namespace plovik::battle::logic {

namespace IS_MEDDLING_UNIT {
enum TREATMENT : int32_t { kNone = 0, kQueued = 1, kWild = 2, kScope = 3 };
}  // namespace IS_MEDDLING_UNIT

// One treatment; its holder decides how long it stays on the stack.
struct meddling_t {
  IS_MEDDLING_UNIT::TREATMENT treatment = IS_MEDDLING_UNIT::kNone;
  std::deque<stratum::grid_no> cells;
};

// The top live entry of treatment 3, or a new one pushed (empty queue).
std::shared_ptr<meddling_t> meddling_scope();
// Pushes a treatment-1 entry with the cells.
std::shared_ptr<meddling_t> push_meddling(std::deque<stratum::grid_no> cells);
// The top live entry, or a shared treatment-0 entry when none lives.
std::shared_ptr<meddling_t> current_meddling();

}  // namespace plovik::battle::logic
