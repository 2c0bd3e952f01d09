/*
 * Turns engine steps into variant indices; the outcome of a draw depends on the state that earlier
 * draws left behind.
 */
#include "stratum/scene/variant_draw.h"

#include "plib/uniform_word.h"

namespace plovik::stratum {

bool variant_draw_t::coin() { return 0.5 > static_cast<double>(engine_.next()) / 4294967296.0; }

int32_t variant_draw_t::draw(int32_t kind, int32_t count) {
  const auto n = static_cast<uint32_t>(count);
  const auto below = [this](uint32_t m) { return static_cast<int32_t>(Xorshift::word_below(engine_, m)); };
  if (mode_ <= 0) return below(n);
  if (mode_ == 1) {
    int32_t& last = last_[static_cast<size_t>(kind)];
    int32_t v = below(n);
    for (int redraw = 0; n > 1 && v == last && redraw < 3; ++redraw) v = below(n);
    last = v;
    return v;
  }
  if (n < 2) return 0;
  if (coin()) return 0;
  // With n = 4 this gives 1 + (0 to 2), so index 0 comes from the coin alone.
  return n == 2 ? 1 : 1 + below(n - 1);
}

}  // namespace plovik::stratum
