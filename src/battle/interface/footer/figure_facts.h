// What the footer and the condition icons read of a figure: whether its
// "btActor" record asks for texts instead of a gauge, and its height in
// world units.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "battle/interface/actor/actor.h"
#include "data/records.h"

namespace plovik::Interface::figure_facts {

// Record flag bit 4: marker kind 3 and footer texts instead of a gauge.
inline bool texts_instead_of_gauge(const data::actor_record_t& record) {
  if (!record) return false;
  return (record.data()[92] & 0x10) != 0;
}

// The record's height factor times the figure's vertical scale and its
// scale ratio; 5 when the factor is NaN (none given).
inline float figure_height(const actor_t& actor) {
  float factor = std::nanf("");
  if (const data::actor_record_t record = actor.record())
    std::memcpy(&factor, record.data() + 80, sizeof factor);
  if (std::isnan(factor)) return 5.0f;
  return factor * actor.figure_scale().second * actor.scale_ratio;
}

}  // namespace plovik::Interface::figure_facts
