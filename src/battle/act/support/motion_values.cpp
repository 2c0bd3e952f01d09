/*
 * Reads a motion part's arguments in order, every typed read going through take so that the cursor
 * moves in one place.
 */
#include "battle/act/support/motion_values.h"

#include "plib/pdl.h"

namespace plovik::battle::act {

const pdlValue* motion_values_t::take() {
  if (at_end()) return nullptr;
  return &values_[next_++];
}

string_t motion_values_t::next_text(const string_t& fallback) {
  const pdlValue* value = take();
  // The value is already taken, so one of another kind still uses up its place: reading text from
  // (3, "a") gives the fallback, and the next read gets "a".
  return value && value->is_text() ? value->as_string() : fallback;
}

int32_t motion_values_t::next_int(int32_t fallback) {
  const pdlValue* value = take();
  return value ? value->as_int_or(fallback) : fallback;
}

double motion_values_t::next_double(double fallback) {
  const pdlValue* value = take();
  return value ? value->as_double_or(fallback) : fallback;
}

bool motion_values_t::next_bool(bool fallback) {
  const pdlValue* value = take();
  return value ? value->as_bool_or(fallback) : fallback;
}

}  // namespace plovik::battle::act
