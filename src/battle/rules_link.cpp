/*
 * Holds the one rules table, built empty on first call.
 */
#include "battle/rules_link.h"

namespace plovik::battle {

rules_table_t& rules_table() {
  static rules_table_t table;
  return table;
}

}  // namespace plovik::battle
