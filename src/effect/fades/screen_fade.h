// Fades of the whole screen: a colour filled over the render target in the
// last drawn pass, its opacity following a tween.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/tween/tween_types.h"

namespace efEffect {

// Blend modes of a screen fade (any other value blends by the source alpha).
constexpr int32_t kFadeAdditive = 5;
constexpr int32_t kFadeMultiply = 6;

class CScreenFade : public CEffect {
 public:
  // Pass 8, registered.
  CScreenFade(uint32_t colour, int32_t blend_mode, double lifetime);

  // True while the lifetime is greater than the elapsed time.
  bool Update(double step) override;
  // Fills the render target with the colour at the current opacity.
  bool Draw() override;
  // The colour filled now: the alpha trunc(start alpha × opacity), and for
  // the multiplying mode R, G and B premultiplied by it.
  uint32_t CurrentColour() const;

  double lifetime;
  uint32_t colour;
  int32_t start_alpha;
  int32_t blend_mode;
  TweenChannel<1> opacity;
};

}  // namespace efEffect

// A fade that reaches the colour's alpha over the first `rise` of its life,
// holds it and fades out from `fall_start` × lifetime to the end. Null for a
// lifetime that is not finite or when it cannot be made.
efEffect::CScreenFade* SpawnScreenFade(uint32_t colour, int32_t blend_mode, double lifetime, double rise,
                                       double fall_start);
