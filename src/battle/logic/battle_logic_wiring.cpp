// The battle rules fill the battle's rules table with the entries they serve.
#include "battle/logic/support/angles.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"

void register_battle_logic() {
  plovik::battle::rules_table_t& rules = plovik::battle::rules_table();
  (void)rules;

  // Shared helpers: the facing of an offset, which the battle asks through
  // the presentation's table.
  plovik::battle::presentation_table().direction_of_f = &plovik::battle::direction_of_f;
}
