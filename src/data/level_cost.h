// The level cost table: refine values of equipment levels and the money a
// valet's build-up level costs. Built from the configuration on first use.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::data {

// T[0] = 0 up to T[n], n = config 9 (99).
const std::vector<int32_t>& level_cost_table();
int32_t refine_value(int32_t level);
// Drops the table so that the next use builds it from the configuration again.
void reset_level_cost_table();

// How much a skill row takes (money or a carried sum) at a unit's level, as the
// row's three parameters hold it: the rule kind, a fixed value and a factor on
// the level's refine value (the factor's bits are the third parameter's).
struct cost_rule_t {
  int32_t kind;
  int32_t value;
  float factor;

  // Kind 0: the value, at least 1; kind 1: ceil(refine value of the level x
  // factor), at least 1; any other kind: 0.
  int32_t amount(int32_t level) const;
  // The rule stored in a record's 12 bytes at `bytes` (little-endian).
  static cost_rule_t read(const uint8_t* bytes);
};

}  // namespace plovik::data
