/*
 * Creates the table on first use, whatever the order of static initialisation.
 */
#include "battle/scenario_link.h"

namespace plovik::battle {

scenario_table_t& scenario_table() {
  static scenario_table_t table;
  return table;
}

}  // namespace plovik::battle
