// The battle rules fill the battle's rules table with the entries they serve.
#include "battle/geometry/area_geometry.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach_services.h"
#include "battle/logic/support/angles.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "data/game_state.h"

void register_battle_logic() {
  plovik::battle::rules_table_t& rules = plovik::battle::rules_table();

  // Grid geometry and the range table.
  rules.grid_distance = [](plovik::battle::area_t a, plovik::battle::area_t b) {
    return plovik::battle::grid_distance(a, b);
  };
  plovik::data::game_state_hooks().free_cached_tables = &plovik::battle::logic::free_range_table;

  // Shared helpers: the facing of an offset, which the battle asks through
  // the presentation's table.
  plovik::battle::presentation_table().direction_of_f = &plovik::battle::direction_of_f;

  // Reach and targets: the screen's targets and previews, the attack reach, the probes.
  plovik::battle::logic::register_reach_services(rules);
}
