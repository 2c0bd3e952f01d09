/*
 * Holds the one presentation table, built empty on first call.
 */
#include "battle/presentation_link.h"

namespace plovik::battle {

presentation_table_t& presentation_table() {
  static presentation_table_t table;
  return table;
}

}  // namespace plovik::battle
