// The screen's markers: marking, resetting and refreshing every figure's
// marker, the revealed units in their set and saved array forms, and the
// field-marker switch applied to the floor's radar map.
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/marker.h"
#include "battle/interface/markers/revealed_ids.h"
#include "battle/interface/screen/implement.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"

namespace plovik::Interface {

namespace {

// Changes go to the set: an array form that was current becomes the set
// first.
void take_revealed_set_form(implement_t& screen) {
  if (screen.revealed_set_current) return;
  size_t skipped = 0;
  screen.revealed = saved_revealed_ids(screen.revealed_values, skipped);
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
  revealed_bytes.clear();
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
    ids = saved_revealed_ids(array->elements(), skipped);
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
  take_revealed_set_form(*this);
  if (revealed.insert(unit).second) revealed_array_current = false;
}

void implement_t::conceal(unit_id_t unit) {
  take_revealed_set_form(*this);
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
