/*
 * Builds the toolkit's lock on the first call, so initialisation order doesn't matter.
 */
#include "menu2/lock.h"

namespace menu2 {

critical_section_t& GetLock() {
  static critical_section_t lock;
  return lock;
}

}  // namespace menu2
