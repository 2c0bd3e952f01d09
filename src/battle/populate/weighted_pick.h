// The draws the floor population shares: a count from a floor record's
// {min, max} pair and a pick from a weighted list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/random.h"
#include "data/records.h"

namespace plovik::battle::populate {

// A uniform integer in [min, max] when min < max (the engine moves), else min
// (no step): a damaged pair with min above max gives min.
inline int32_t count_in_range(data::count_range_t range, Xorshift::xorshift_t<64>& engine) {
  return range.min < range.max ? Xorshift::uniform_between(engine, range.min, range.max) : range.min;
}

// One engine step, D = (word / 2^32) x total; the first entry whose weight
// D does not exceed is taken, D going down by each weight passed; past the
// end the last entry. `entries` must not be empty.
template <class Entry>
size_t pick_weighted(const std::vector<Entry>& entries, double total, Xorshift::xorshift_t<64>& engine) {
  double d = engine.next_real() * total;
  for (size_t n = 0; n < entries.size(); ++n) {
    if (d <= entries[n].weight) return n;
    d -= entries[n].weight;
  }
  return entries.size() - 1;
}

template <class Entry>
double total_weight(const std::vector<Entry>& entries) {
  double total = 0.0;
  for (const Entry& e : entries) total += e.weight;
  return total;
}

}  // namespace plovik::battle::populate
