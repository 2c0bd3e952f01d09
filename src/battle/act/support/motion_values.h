// A cursor over the arguments of one part of a "btMotion" row: each read
// takes the next value, or the caller's default when the values have run out
// or the value is of another kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plib/basic_string.h"
#include "plib/pdl.h"

namespace plovik::battle::act {

class motion_values_t {
 public:
  explicit motion_values_t(std::span<const pdlValue> values) : values_(values) {}

  string_t next_text(const string_t& fallback);
  int32_t next_int(int32_t fallback);
  // A number (a numeric text converts as atof does), and a truth value.
  double next_double(double fallback);
  bool next_bool(bool fallback);
  bool at_end() const { return next_ >= values_.size(); }

 private:
  // The value under the cursor, which moves on; null past the end.
  const pdlValue* take();

  std::span<const pdlValue> values_;
  size_t next_ = 0;
};

}  // namespace plovik::battle::act
