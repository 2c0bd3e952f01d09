// The whirling blow: two counter-turning bands, ground rings and a puff of
// smoke, then flat wind swirls climbing the column and, in the first half,
// thin spark streaks thrown upward.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16 when made. The bands (0.6 s), the two ground rings
// and the smoke come at once; every 0.025 s a swirl at the height its share
// of the duration gives (from 1 to 2 r + 1), and every 0.01 s while half the
// duration has not passed a spark streak. It ends in the first update whose
// elapsed time reaches duration − 0.3. Only the colours depend on the
// variant (0: red, any other: blue).
class CRotateBlow : public CEffect {
 public:
  static constexpr double kSwirlInterval = 0.025;
  static constexpr double kStreakInterval = 0.01;
  static constexpr double kTail = 0.3;

  // Draws none; s scales the ground rings, the smoke and the streaks'
  // length, r the bands and the swirls' climb and size.
  CRotateBlow(const D3DXVECTOR3& position, uint8_t variant, double duration, float s, float r);

  // Draws per swirl: the rotation, the alpha word, the lifetime, the end
  // size; per streak: the bend, the length, the width, the alpha word, the
  // side word, the pivot, the lifetime.
  bool Update(double step) override;

  double duration;
  D3DXVECTOR3 position;
  float size;
  float ring_size;
  uint32_t colour;
  uint8_t variant;

 private:
  void SpawnBands() const;
  void SpawnSwirl(unsigned tick, double step) const;
  void SpawnStreak() const;
};

}  // namespace efEffect

// The ground flashes of a blow: two "circle_11" in `colour` swelling to
// `size` 0.08 s apart and a "circle_04" in `wide_colour` (white unless
// given) to twice that, 0.4 s each, flat or facing along `axis`.
void SpawnBlowFlashes(const D3DXVECTOR3& at, uint32_t colour, float size, const float* axis,
                      uint32_t wide_colour = 0x64FFFFFFu);

// The whirl's seven sounds: six at once, "ef810" again 0.3 s later.
void PlayWhirlSounds();

// Ground flashes, a blue whirling blow (0.9 s, size s / 3, ring size s) and
// the whirl's sounds.
void SpawnRotateBlow(const D3DXVECTOR3& position, float s);
