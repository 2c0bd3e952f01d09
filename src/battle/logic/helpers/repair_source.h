// Where the recovery kind reads the amount it works from: the gauge's
// maximum for stat index 25, else a participant stat of the use.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// The stat index that names the gauge's maximum.
inline constexpr int32_t kGaugeMaximumStat = 25;

// The maximum of a gauge by its code: 21 the given maximum HP; for the
// battle's player unit 22 the player's maximum MP, 23 the maximum TP
// (configuration integer 3, default 1) and 24 the maximum DP; any other case
// the fallback.
double gauge_maximum(unit::unit_t& target, double target_max_hp, int32_t gauge_code, double fallback);

// (user participant, target participant, stat index, gauge code, fallback):
// index 25 gives the target's gauge maximum (the participant's `hp` is its
// maximum HP); any other index the participants' stat.
template <class Participant>
double repair_amount_source(const Participant& user, const Participant& target, int32_t stat_index,
                            int32_t gauge_code, double fallback) {
  if (stat_index == kGaugeMaximumStat)
    return target.unit ? gauge_maximum(*target.unit, target.hp, gauge_code, fallback) : fallback;
  return Participant::stat(user, target, stat_index);
}

}  // namespace plovik::battle::logic
