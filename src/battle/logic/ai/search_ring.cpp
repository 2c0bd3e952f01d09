// The search ring: two base sequences turned by quarter turns.
#include "battle/logic/ai/search_ring.h"

#include <array>

namespace plovik::battle {
namespace search_ring_local {

using point_t = horizontal_t<int32_t>;

// The first nine offsets of the two base sequences: ring A starts straight
// along +y, ring B at the corner (-1, 1). Orthogonal facings use A, diagonal
// ones B, so that offset 1 is always the cell ahead.
constexpr std::array<point_t, 9> kRingA = {
    {{0, 0}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}}};
constexpr std::array<point_t, 9> kRingB = {
    {{0, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}}};

// The largest odd c with c * c <= n (n >= 9).
int32_t odd_root(int32_t n) {
  int64_t c = 1;
  while ((c + 2) * (c + 2) <= n) c += 2;
  return static_cast<int32_t>(c);
}

// Offset n > 8 of ring A: clockwise in the base frame from (0, e).
point_t ring_a(int32_t r, int32_t e, int32_t s) {
  if (r <= e) return {-r, e};
  r -= s;
  if (r <= e) return {-e, -r};
  r -= s;
  if (r <= e) return {r, -e};
  r -= s;
  if (r <= e) return {e, r};
  r -= s;
  if (r <= e) return {-r, e};
  return {};
}

// Offset n > 8 of ring B: clockwise in the base frame from (-e, e).
point_t ring_b(int32_t r, int32_t e, int32_t s) {
  if (r <= s) return {-e, e - r};
  r -= s;
  if (r <= s) return {r - e, -e};
  r -= s;
  if (r <= s) return {e, r - e};
  r -= s;
  if (r <= s) return {e - r, e};
  return {};
}

point_t quarter_turns(point_t p, int32_t q) {
  switch (q) {
    case 1:
      return {-p.y, p.x};
    case 2:
      return {-p.x, -p.y};
    case 3:
      return {p.y, -p.x};
    default:
      return p;
  }
}

}  // namespace search_ring_local
using namespace search_ring_local;

horizontal_t<int32_t> search_ring_offset(int32_t n, int32_t facing) {
  if (static_cast<uint32_t>(facing) > 8 || n < 0) return {};
  if (n == 0) return {0, 0};
  const int32_t g = facing + 4;
  const bool diagonal = (g & 1) != 0;
  point_t base;
  if (n <= 8) {
    base = diagonal ? kRingB[static_cast<size_t>(n)] : kRingA[static_cast<size_t>(n)];
  } else {
    const int32_t c = odd_root(n);
    const int32_t r = n - c * c;
    const int32_t s = c + 1;
    const int32_t e = s / 2;
    base = diagonal ? ring_b(r, e, s) : ring_a(r, e, s);
  }
  if (base == point_t{}) return base;
  return quarter_turns(base, (g % 8) / 2);
}

}  // namespace plovik::battle
