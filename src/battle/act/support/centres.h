// Where the motion parts and the action presentation aim: the cached centre
// of a presentation unit's start area, and the collectors that gather
// centres, points and spots of units for the effect commands. Each collector
// appends to the caller's vector and returns it.
//
// The unit forms read a presentation unit's `unit_id`, `flags` (bit 0x02: a
// valet), `start_area`, `area` (after the action) and `centre`.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

using float_point_t = horizontal_t<float>;
using centres_t = std::vector<const float_point_t*>;

// A start area's centre, worked out on first use and kept: the area of a
// unit's snapshot never changes. On each axis: the start when the range
// holds one cell, else halfway to the last cell; NaN when the start is unset
// or the end unset or open.
struct centre_cache_t {
  const float_point_t* of(const area4_t& area);

  float_point_t point{0.0f, 0.0f};
  uint8_t ready = 0;
};

// Every unit flagged as a valet.
template <class U>
centres_t& flagged_centres(centres_t& out, const std::vector<U*>& units) {
  for (U* unit : units)
    if (unit->flags & 0x02) out.push_back(unit->centre.of(unit->start_area));
  return out;
}

// Every unit, of a list of pointers or of an array.
template <class U>
centres_t& centres(centres_t& out, const std::vector<U*>& units) {
  for (U* unit : units) out.push_back(unit->centre.of(unit->start_area));
  return out;
}
template <class U>
centres_t& centres(centres_t& out, std::span<U> units) {
  for (U& unit : units) out.push_back(unit.centre.of(unit.start_area));
  return out;
}

// Cells as float points; an unset coordinate becomes NaN.
std::vector<float_point_t>& cell_points(std::vector<float_point_t>& out,
                                        std::span<const horizontal_t<int>> cells);
// A pointer to every point.
centres_t& point_pointers(centres_t& out, std::span<const float_point_t> points);

// A spot of every unit at the one area given.
template <class U>
std::vector<spot_t>& spots_in_area(std::vector<spot_t>& out, const std::vector<U*>& units,
                                   const area4_t& area) {
  for (U* unit : units) out.push_back({static_cast<int32_t>(unit->unit_id), area});
  return out;
}
// A spot of every unit at its area after the action.
template <class U>
std::vector<spot_t>& spots_after(std::vector<spot_t>& out, const std::vector<U*>& units) {
  for (U* unit : units) out.push_back({static_cast<int32_t>(unit->unit_id), unit->area});
  return out;
}

// The subjects of result grade 2 or more, in subject order.
std::vector<subject_t*>& strong_subjects(std::vector<subject_t*>& out, subjects_t& subjects);

}  // namespace plovik::battle::act
