// Parameter lookups by situation.
#include "battle/logic/support/param_lookup.h"

#include <cstdint>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_checks.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kWarpTrapType = 4;

// Tested before each pdl_get_double, whose value is then taken with no further check; a value of
// any other kind fails here and leads to the fallback.
bool is_number(const pdlValue& value) {
  const int kind = value.scalar_kind();
  return kind == pdl_int || kind == pdl_uint || kind == pdl_real;
}

}  // namespace

size_t living_side_count(unit::unit_t& subject) {
  if (!subject.owner) return 0;
  // Ally flags win when a subject has both sets, so such a unit is counted with the allies. The
  // subject itself counts while it lives in its owner's units, so a table's element 0 serves a
  // subject with no owner, no side or no living unit on its side.
  const uint8_t ally = ally_flags(subject);
  const uint8_t foe = foe_flags(subject);
  if (!ally && !foe) return 0;
  size_t count = 0;
  for (const auto& [id, unit] : subject.owner->units) {
    if (!unit || !unit::is_alive(*unit)) continue;
    if (ally ? ally_flags(*unit) != 0 : foe_flags(*unit) != 0) ++count;
  }
  return count;
}

size_t warp_trap_count(unit::unit_t& subject, bool shown_only) {
  if (!subject.owner) return 0;
  size_t count = 0;
  for (const cell_index_t::entry_t& entry : subject.owner->lowers.entries()) {
    // The cast drops floor objects of other classes as well as empty entries, and a trap without a
    // race record is passed over before its type is read.
    const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
    if (!trap || !trap->race || trap->race.type() != kWarpTrapType) continue;
    if (!shown_only || trap->ext) ++count;
  }
  return count;
}

double param_at(const pdlValue& document, const char* name, double fallback, size_t index) {
  const pdlValue* member = document.is_object() ? document.find(name) : nullptr;
  if (!member) return fallback;
  if (is_number(*member)) return pdl_get_double(*member).value;
  if (!member->is_array()) return fallback;
  const pdlValue* element = member->at(index);
  if (!element || !is_number(*element)) return fallback;
  return pdl_get_double(*element).value;
}

double param_by_distance(const pdlValue& document, const char* name, double fallback, unit::unit_t& subject) {
  const auto player = subject.owner ? subject.owner->player() : nullptr;
  // A negative distance is raised to 0 before the cast: as size_t, -1 would become a huge index
  // and an array would give the fallback instead of its first element.
  const int32_t distance = player ? grid_distance(player->area(), subject.area()) : 0;
  return param_at(document, name, fallback, static_cast<size_t>(distance < 0 ? 0 : distance));
}

double param_by_side_count(const pdlValue& document, const char* name, double fallback,
                           unit::unit_t& subject) {
  return param_at(document, name, fallback, living_side_count(subject));
}

double param_by_traps(const pdlValue& document, const char* name, double fallback, unit::unit_t& subject) {
  return param_at(document, name, fallback, warp_trap_count(subject, false));
}

double param_by_clear_traps(const pdlValue& document, const char* name, double fallback,
                            unit::unit_t& subject) {
  return param_at(document, name, fallback, warp_trap_count(subject, true));
}

// For [null, 5, 7], index 0 gives 5, index 2 gives 7 and so does index 9. For [5, null], index 1
// and index 9 both give the fallback, as the search does not go back to an earlier number.
double param_at_or_next(const pdlValue& document, const char* name, double fallback, size_t index) {
  const pdlValue* member = document.is_object() ? document.find(name) : nullptr;
  if (!member) return fallback;
  if (is_number(*member)) return pdl_get_double(*member).value;
  if (!member->is_array() || member->size() == 0) return fallback;
  if (index >= member->size()) {
    const pdlValue* last = member->at(member->size() - 1);
    return last && is_number(*last) ? pdl_get_double(*last).value : fallback;
  }
  for (size_t i = index; i < member->size(); ++i)
    if (const pdlValue* element = member->at(i); element && is_number(*element))
      return pdl_get_double(*element).value;
  return fallback;
}

}  // namespace plovik::battle::logic
