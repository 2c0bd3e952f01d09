// The variant letter of a tile kind, drawn from the scene loader's own copy
// of the battle's random state so that the same state gives the same floor.
#pragma once

#include <array>
#include <cstdint>

#include "plib/xorshift.h"
#include "stratum/scene/tile_files.h"

namespace plovik::stratum {

class variant_draw_t {
 public:
  // Mode 0 or less: uniform; 1: uniform, avoiding the kind's last variant
  // with up to three redraws; 2 or more: "a" on a coin toss, else uniform
  // over the others.
  variant_draw_t(const Xorshift::xorshift_t<128>& seeds, int32_t mode) : engine_(seeds), mode_(mode) {}

  // The variant index 0 .. count - 1 of a tile of `kind`; count >= 1.
  int32_t draw(int32_t kind, int32_t count);
  // The coin: one step, true when 0.5 > output / 2^32.
  bool coin();

 private:
  Xorshift::xorshift_t<128> engine_;
  int32_t mode_;
  // Mode 1: the variant last used per kind (0 before its first use).
  std::array<int32_t, kTileKinds> last_{};
};

}  // namespace plovik::stratum
