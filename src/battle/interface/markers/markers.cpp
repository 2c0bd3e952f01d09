// The screen's markers: marking, resetting and refreshing every figure's
// marker, the revealed units in their set and saved array forms, and the
// field-marker switch applied to the floor's radar map.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/marker.h"
#include "battle/interface/screen/implement.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"

namespace plovik::Interface {

namespace {

// A saved unit id: a non-zero whole number that fits 32 bits (ids above the
// signed range are written as negative integers). Texts, containers,
// fractions and numbers out of range are not ids.
bool saved_unit_id(const pdlValue& element, unit_id_t& id) {
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<uint32_t>::max();
  int64_t value = 0;
  switch (element.scalar_kind()) {
    case pdl_int: {
      const pdl_result_t<int64_t> read = pdl_get_int64(element);
      if (!read.ok) return false;
      value = read.value;
      break;
    }
    case pdl_uint: {
      const pdl_result_t<uint64_t> read = pdl_get_uint64(element);
      if (!read.ok || read.value > static_cast<uint64_t>(kHighest)) return false;
      value = static_cast<int64_t>(read.value);
      break;
    }
    case pdl_real: {
      const pdl_result_t<double> read = pdl_get_double(element);
      if (!read.ok || !std::isfinite(read.value) || std::trunc(read.value) != read.value) return false;
      if (read.value < static_cast<double>(kLowest) || read.value > static_cast<double>(kHighest))
        return false;
      value = static_cast<int64_t>(read.value);
      break;
    }
    default:
      return false;
  }
  if (value < kLowest || value > kHighest || value == 0) return false;
  id = static_cast<unit_id_t>(value);
  return true;
}

// The ids of a saved array; counts what it had to pass over.
std::set<unit_id_t> ids_of(const std::vector<pdlValue>& elements, size_t& skipped) {
  std::set<unit_id_t> ids;
  skipped = 0;
  for (const pdlValue& element : elements) {
    unit_id_t id = 0;
    if (saved_unit_id(element, id))
      ids.insert(id);
    else
      ++skipped;
  }
  return ids;
}

// Changes go to the set: an array form that was current becomes the set
// first.
void take_set_form(implement_t& screen) {
  if (screen.revealed_set_current) return;
  size_t skipped = 0;
  screen.revealed = ids_of(screen.revealed_values, skipped);
  screen.revealed_set_current = true;
}

}  // namespace

void implement_t::mark_units(const std::set<unit_id_t>& units) {
  for (const auto& [unit, actor] : actors) {
    if (!actor) continue;
    actor->marker.marked = units.contains(unit);
    actor->marker.update_visibility(*this);
  }
}

void implement_t::reset_markers(const std::set<unit_id_t>& units) {
  for (const auto& [unit, actor] : actors)
    if (actor && units.contains(unit)) actor->marker.reset(*this);
}

void implement_t::update_markers() {
  for (const auto& [unit, actor] : actors)
    if (actor) actor->marker.update_visibility(*this);
}

void implement_t::refresh_markers(const std::set<unit_id_t>& units) {
  revealed.clear();
  revealed_set_current = true;
  revealed_array_current = false;
  mark_units(units);
  apply_field_markers();
}

const std::vector<pdlValue>& implement_t::revealed_array() {
  if (revealed_array_current) return revealed_values;
  // Written as the save's document and read back, so the numbers the array
  // holds are the bytes the save stores.
  pdlWriter writer(pdlWriter::array_root);
  for (const unit_id_t id : revealed) writer.put_int(static_cast<int32_t>(id));
  revealed_values.clear();
  writer.finish_into(revealed_bytes);
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(revealed_bytes), false, nullptr);
  revealed_values = root.elements();
  revealed_array_current = true;
  return revealed_values;
}

std::set<unit_id_t> implement_t::restore_revealed(const pdlValue& saved) {
  // The saved array itself, or a document holding it under "marker".
  const pdlValue* array = &saved;
  if (saved.is_object()) array = saved.find("marker");
  std::set<unit_id_t> ids;
  size_t skipped = 0;
  if (array && array->is_array()) {
    ids = ids_of(array->elements(), skipped);
    if (skipped != 0)
      LogPrintf("battle screen: %zu of the %zu saved revealed units are no unit ids; they are passed over",
                skipped, array->size());
  } else if (array && !array->empty()) {
    LogPrintf("battle screen: the saved revealed units are not an array; no unit is revealed");
  }
  // The battle hands the units back through refresh_markers once their
  // figures stand again; until then the screen's own set stays empty.
  revealed.clear();
  revealed_values.clear();
  revealed_bytes.clear();
  revealed_set_current = true;
  revealed_array_current = false;
  return ids;
}

void implement_t::reveal(unit_id_t unit) {
  take_set_form(*this);
  if (revealed.insert(unit).second) revealed_array_current = false;
}

void implement_t::conceal(unit_id_t unit) {
  take_set_form(*this);
  if (revealed.erase(unit) != 0) revealed_array_current = false;
}

void implement_t::apply_field_markers() {
  update_markers();
  const bool on = (marker_mask & 1u) != 0;
  if (on == field_marker_applied) return;
  field_marker_applied = on;
  stratum::implement_t* grid = floor ? floor->implementation() : nullptr;
  if (!grid || !grid->map) return;
  // Both redraw the open map; the save rewrites the map it keeps.
  if (on)
    grid->map->RevealAll();
  else
    grid->map->HideAll();
  grid->exploration_changed = true;
}

}  // namespace plovik::Interface
