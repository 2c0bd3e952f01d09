// The offsets of a range entry for one facing: the stored north and
// north-east patterns turned or mirrored on first use, the straight-line
// copy, and the union over all facings.
#include <algorithm>
#include <cstdlib>

#include "battle/logic/range/range_table.h"

namespace plovik::battle::logic {

namespace {

using offsets_t = rangeinf_t::offsets_t;

// Coordinates near the int32 ends wrap as 32-bit words rather than overflow.
int32_t flip(int32_t size, int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(size) - 1u - static_cast<uint32_t>(v));
}

// Facing d from the stored list d mod 2: a mirror for odd d with bit 17,
// otherwise d / 2 quarter turns clockwise about the user's square.
point_list_t derive(const point_list_t& from, int32_t d, int32_t size, bool mirrored) {
  point_list_t out(from);
  for (point_t& p : out) {
    const point_t q = p;
    if (mirrored && d % 2 == 1) {
      if (d == 3 || d == 5) p.y = flip(size, q.y);
      if (d == 5 || d == 7) p.x = flip(size, q.x);
      continue;
    }
    switch (d / 2) {
      case 1:
        p = {flip(size, q.y), q.x};
        break;
      case 2:
        p = {flip(size, q.x), flip(size, q.y)};
        break;
      case 3:
        p = {q.y, flip(size, q.x)};
        break;
      default:
        break;
    }
  }
  return out;
}

bool on_straight_line(point_t p) {
  return p.x == 0 || p.y == 0 ||
         std::llabs(static_cast<int64_t>(p.x)) == std::llabs(static_cast<int64_t>(p.y));
}

void keep_straight(point_list_t& list) {
  std::erase_if(list, [](point_t p) { return !on_straight_line(p); });
}

offsets_t& pattern_set(const rangeinf_t& entry, int32_t variant) {
  if (variant != 1) return *entry.offsets;
  if (!entry.straight) {
    auto copy = std::make_shared<offsets_t>(*entry.offsets);
    if (copy->dirs)
      for (point_list_t& list : *copy->dirs) keep_straight(list);
    const bool had_cells = !copy->base[1].empty();
    keep_straight(copy->base[1]);
    if (had_cells && copy->base[1].empty()) copy->computed_empty[1] = true;
    entry.straight = std::move(copy);
  }
  return *entry.straight;
}

}  // namespace

void range_offsets(point_list_t& out, const rangeinf_t& entry, int32_t variant, int32_t direction) {
  if (direction < 0 || direction > 7 || !entry.offsets) return;
  offsets_t& set = pattern_set(entry, variant);
  if (!set.dirs) {
    const point_list_t& list = set.base[variant == 1 ? 1 : 0];
    out.insert(out.end(), list.begin(), list.end());
    return;
  }
  std::vector<point_list_t>& dirs = *set.dirs;
  point_list_t& list = dirs[direction];
  if (list.empty() && direction >= 2 && !dirs[direction % 2].empty())
    list = derive(dirs[direction % 2], direction, entry.size, (entry.flags & kRangeMirrored) != 0);
  out.insert(out.end(), list.begin(), list.end());
}

point_list_t range_cells(const rangeinf_t& entry, int32_t variant, int32_t direction) {
  point_list_t cells;
  range_offsets(cells, entry, variant, direction);
  battle::sort_points(cells);
  return cells;
}

point_list_t range_union(const rangeinf_t& entry, int32_t variant) {
  if (!entry.offsets) return {};
  const int32_t v = variant == 1 ? 1 : 0;
  offsets_t& own = *entry.offsets;
  point_list_t& cache = own.base[v];
  if (cache.empty() && !own.computed_empty[v]) {
    point_list_t all;
    for (int32_t d = 0; d < 8; ++d) range_offsets(all, entry, v, d);
    battle::sort_points(all);
    cache = std::move(all);
    if (cache.empty()) own.computed_empty[v] = true;
  }
  return cache;
}

}  // namespace plovik::battle::logic
