// The gauge codes of the gauge kinds' rows and the passive that turns a
// recovery of HP into harm.
#pragma once

#include <cstdint>

namespace plovik::battle::logic {

// Row codes of the gauges: 9 to 12 read on the user side, 21 to 24 on the
// target side (HP, MP, TP, DP; the last three are the player's).
enum gauge_code : int32_t {
  kUserHpCode = 9,
  kUserMpCode = 10,
  kUserTpCode = 11,
  kHpCode = 21,
  kMpCode = 22,
  kTpCode = 23,
  kDpCode = 24,
};

// Passive kind 45: a recovery of HP is multiplied by the summed rates.
inline constexpr int32_t kHealFactorPassive = 45;

}  // namespace plovik::battle::logic
