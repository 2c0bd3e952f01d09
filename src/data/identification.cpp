// The identification roll of a newly acquired item.
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/item.h"

namespace plovik::data {

// Settles the state by precedence: the record's always-identified flag beats a seal, and a seal
// hides even an item already decided. Other decided items return before the engine is used.
void item_t::roll_identified(Xorshift::xorshift_t<64>& engine) {
  const uint32_t record_flags = unit_item_flags(unit);
  if (record_flags & kUnitAlwaysIdentified) return set_identified(true);
  if ((is_equipment() && is_sealed()) || (record_flags & kUnitSealingKind)) return set_identified(false);
  if (is_decided()) return;
  if (!battle_floor_running()) return set_identified(true);
  // A state recorded for this id on the current run is reused, so the chance below is drawn only
  // without one.
  if (dungeon_t* run = dungeon_object()) {
    switch (run->get().appraisal.state_of(id)) {
      case lazy_state_map_t::kUnidentified:
        return set_identified(false);
      case lazy_state_map_t::kIdentified:
        return set_identified(true);
      default:
        break;
    }
  }
  const double c = battle::config_double(is_equipment() ? 36 : 37, 0.0);
  set_identified(Xorshift::chance(c, engine));
}

}  // namespace plovik::data
