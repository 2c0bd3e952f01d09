// The configuration ids and passive kinds several steps of a use read.
#pragma once

#include <cstdint>

namespace plovik::battle::logic {

// Battle configuration: the maximum TP (default 1).
inline constexpr uint32_t kMaxTpConfig = 3;
// Passive kinds.
inline constexpr int32_t kTpFreePassive = 68;
inline constexpr int32_t kFollowUpBlockPassive = 12;
inline constexpr int32_t kFollowUpPassive = 102;

}  // namespace plovik::battle::logic
