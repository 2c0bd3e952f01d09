// A trap or zone on a floor cell.
#include "battle/unit/ltrap.h"

#include "plib/pdl.h"

namespace plovik::battle::unit {

ltrap_t::ltrap_t(const lower_init_t& init) : lower_t(init), ext(init.ext), rem(init.rem), no(init.no) {}

void ltrap_t::save(pdlWriter& out) {
  lower_t::save(out);
  // Values equal to the member defaults are left out. A trap with no uses left still writes "rem"
  // 0, because only `kUnlimitedUses` counts as unlimited.
  if (no != 0) {
    out.put_string("no");
    out.put_int(no);
  }
  if (ext) {
    out.put_string("ext");
    out.put_true();
  }
  if (limited()) {
    out.put_string("rem");
    out.put_int(rem);
  }
}

string_t ltrap_t::label() {
  const string_t shown = name();
  if (!limited()) return shown;
  // With 3 uses left, "Pit" becomes "Pit(3)".
  return string_t::printf("%s(%d)", shown.c_str(), rem);
}

}  // namespace plovik::battle::unit
