#include "effect/catalogue/resonance/resonance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "effect/catalogue/heal/heal.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace resonance_local {

// A 24-segment "effect01" ring band, 1.3 wide at its clear top row and 1 at
// its bottom row, the texture four times around.
constexpr MeshRecipe kBand{MeshKind::ring, 24, 1, 1.3f, 1.0f, "effect01", 5, EaseLinear, 0, 1, 0, nullptr, 0};

// The alpha byte of `argb` scaled by k through a fraction clamped to [0, 1].
uint32_t ScaledAlphaByte(uint32_t argb, float k) {
  const float x = std::clamp(static_cast<float>(argb >> 24) / 255.0f * k, 0.0f, 1.0f);
  return static_cast<uint32_t>(std::floor(x * 255.0f + 0.5f));
}

}  // namespace resonance_local

namespace efEffect {

CResonance::CResonance(const D3DXVECTOR3& at, float scale)
    : CTickEmitter(16, 0.09, std::numeric_limits<double>::infinity()), position(at), size(scale) {
  count_limit = kPulses;
  const float p[3] = {at.x, at.y, at.z};
  SpawnMovingPrimitive("circle_11", p, 4.0f * size, 0x64FFFFFFu, nullptr, 0.4);
  if (CPrimitive* late = SpawnMovingPrimitive("circle_11", p, 4.0f * size, 0x64FFFFFFu, nullptr, 0.4))
    late->elapsed = -0.08;
  Register(kRegisterFreeSlot);
}

void CResonance::Emit(unsigned, double) {
  using namespace resonance_local;
  const uint32_t a = kColours[emitted % kPulses];
  const uint32_t b = kColours[(emitted + 1) % kPulses];
  // The flat ring turns from this pulse's colour to the next as it widens;
  // its alpha follows its own envelope. It is already handed over: the chain
  // only adds the colour tween.
  item_builder_t<CPrimitive>::held(SpawnGrowingRing(a, 5, 0.4, position, 0.64f * size, 3.2f * size))
      .colour_to(EaseLinear, b);
  const float phi = draw::kTwoPi * draw::R();
  const uint32_t alpha = ScaledAlphaByte(a, 0.625f);
  const EffectModelParams band{{position.x, position.y, position.z},
                               {0.4f * size, 0.3f * size, 0.4f * size},
                               phi,
                               WithAlpha(a, 0),  // the top edge is clear
                               WithAlpha(a, alpha),
                               {0.0f, 0.0f, 4.0f, 1.0f}};
  SpawnMeshEffect(kBand, band, 0.4,
                  GrowTurnFade(D3DXVECTOR3(2.0f * size, 0.1f * size, 2.0f * size), phi + 0.15707964f, EaseSquare));
}

}  // namespace efEffect

void SpawnResonance(const D3DXVECTOR3& position, float size) {
  // The resonance registers itself; the table owns it.
  new (std::nothrow) efEffect::CResonance(position, size);
  for (const char* sound : {"ef109", "ef805", "se910", "se911", "ef060", "ef073"}) PlaySoundEffect(sound, 100, 0.0);
}
