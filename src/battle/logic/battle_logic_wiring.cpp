// The battle rules fill the battle's rules table with the entries they serve.
#include "battle/rules_link.h"

void register_battle_logic() {
  plovik::battle::rules_table_t& rules = plovik::battle::rules_table();
  (void)rules;
}
