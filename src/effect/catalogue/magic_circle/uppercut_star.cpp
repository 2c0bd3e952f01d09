/*
 * Lays out a timed figure of uppercut effects over one flat circle. Place, colour and start delay
 * all come from loop indices, so the pattern is the same for equal arguments. The uppercuts are
 * built silent, and the spell plays its own sounds once they are laid.
 */
#include <cmath>
#include <cstdint>
#include <new>

#include "effect/catalogue/magic_circle/magic_circle.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace uppercut_star_local {

// The five spokes, in the order they are laid.
constexpr float kSpokes[] = {1.5707964f, 5.340708f, 2.8274336f, 6.597345f, 4.0840707f};
constexpr int kSpokePoints = 11;  // c = 0, 0.1 … 1

// An uppercut of alpha and red 200, blue 50 and the given green, in pass 5
// without its own sounds, starting after `delay`.
void Uppercut(const D3DXVECTOR3& at, uint32_t red, uint32_t green, float size, double delay) {
  const uint32_t colour = 0xC8000000u | red << 16 | green << 8 | 0x32u;
  // A negative elapsed time serves as the start delay; a failed allocation merely leaves this
  // point out.
  if (auto* upper = new (std::nothrow) efEffect::CUpper(at, colour, 1.0f, false, 5, size))
    upper->elapsed = -delay;
}

}  // namespace uppercut_star_local

uint32_t UppercutStarByte(float v) {
  if (v >= 1.0f) return 255u;
  // Written as a negated test so that NaN also gives 0 and never reaches the cast below, where it
  // would be undefined.
  if (!(v > 0.0f)) return 0u;
  return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

void SpawnUppercutStar(const D3DXVECTOR3& p, float s) {
  using namespace uppercut_star_local;
  const float b = UppercutStarRadius(s);
  a_primitive(2.5, ItemParams(p, b, b, 0xC8C83232u), 5)
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .then([](CPrimitive& circle) { circle.align_to_axis = 1; })
      .texture("magic_00")
      .colour_to(EaseLinear, 0xC832C832u)
      .envelope(0.4f, 0.8f)
      .depth(true);
  for (int i = 0; i < kSpokePoints; ++i) {
    const float c = static_cast<float>(i) / 10.0f;
    // Green runs from 50 at the centre to 80 at the rim. At c = 0 the angle has no effect, so five
    // uppercuts share the centre.
    const uint32_t green = UppercutStarByte(0.19607845f + 0.11764705f * c);
    for (const float angle : kSpokes)
      Uppercut(p + c * b * D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle)), 200u, green, s, 0.5 * c);
  }
  for (int j = 0; j < kUppercutStarRingPoints; ++j) {
    const float c = static_cast<float>(j) / 50.0f;
    // The step is 2π / 50, so j = 50 lands on the point of j = 0 again, 2 s later.
    const float o = 0.12566371f * static_cast<float>(j) + 1.5707964f;
    const uint32_t red = UppercutStarByte(0.7843138f - 0.5882354f * c);
    const uint32_t green = UppercutStarByte(0.19607845f + 0.5882354f * c);
    const D3DXVECTOR3 rim = b * D3DXVECTOR3(std::cos(o), 0.0f, std::sin(o));
    Uppercut(p + rim, red, green, s, 0.04 * j);
    Uppercut(p - rim, red, green, s, 0.04 * j);
  }
  for (const double delay : {0.0, 0.15})
    for (const char* sound : {"ef064", "ef109", "ef802"}) PlaySoundEffect(sound, 100, delay);
  PlaySoundEffect("ef104", 100, 0);
}
