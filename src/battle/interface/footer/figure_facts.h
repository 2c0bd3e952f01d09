// What the footer and the condition icons read of a figure: whether its
// "btActor" record asks for texts instead of a gauge, and its height in
// world units.
#pragma once

#include <cmath>

#include "battle/interface/actor/actor.h"
#include "data/records.h"

namespace plovik::Interface::figure_facts {

inline bool texts_instead_of_gauge(const data::actor_record_t& record) {
  return record && record.has_flag(data::actor_flag::kTextFooter);
}

// The record's height factor times the figure's vertical scale and its
// scale ratio; 5 when the factor is NaN (none given).
inline float figure_height(const actor_t& actor) {
  const data::actor_record_t record = actor.record();
  const float factor = record ? record.height_factor() : std::nanf("");
  if (std::isnan(factor)) return 5.0f;
  return factor * actor.figure_scale().second * actor.scale_ratio;
}

}  // namespace plovik::Interface::figure_facts
