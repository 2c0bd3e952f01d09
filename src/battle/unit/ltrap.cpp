// A trap or zone on a floor cell.
#include "battle/unit/ltrap.h"

namespace plovik::battle::unit {

ltrap_t::ltrap_t(const lower_init_t& init) : lower_t(init), ext(init.ext), rem(init.rem), no(init.no) {}

string_t ltrap_t::label() {
  const string_t shown = name();
  if (!limited()) return shown;
  return string_t::printf("%s(%d)", shown.c_str(), rem);
}

}  // namespace plovik::battle::unit
