/*
 * Builds the capture effect from flat floor rings re-emitted on a timer and from balls and streaks
 * that come down onto a circle about a point. SpawnCapture looks up the colour, plays the sounds,
 * then makes two ring emitters and two bursts. The emitters add rings as their clock runs, while a
 * burst makes all its particles at once and staggers them by delay alone.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/charm_seals/charm_seals.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr int kBurstParticles = 60;
constexpr double kParticleApart = 0.01;
constexpr double kCaptureTime = 1.0;
constexpr double kSecondBurst = 0.5;

}  // namespace

namespace efEffect {

CHokaku::CHokaku(const D3DXVECTOR3& at, uint32_t argb, float turn, double duration, float half_size)
    : CTickEmitter(16, kInterval, duration), position(at), size(half_size), colour(argb), spin(turn) {
  Register(kRegisterFreeSlot);
}

void CHokaku::Emit(unsigned, double) {
  BillboardParams params = ItemParams(position + D3DXVECTOR3(0.0f, 0.3f, 0.0f), size, size, colour);
  // Each ring starts at the angle the emitter has reached: with spin -1 at 0.3 s it starts at -0.3
  // and turns on to -0.5 over its own 0.5 s.
  params.rotation = static_cast<float>(elapsed * spin);
  a_primitive(0.5, params, 5)
      .texture("s_ring0")
      .rotate_to(EaseLinear, params.rotation + 0.2f * spin)
      .envelope(0.1f, 0.7f)
      .depth(true);
}

}  // namespace efEffect

void SpawnCaptureBurst(const D3DXVECTOR3& p, uint32_t colour, float s, double delay) {
  // Truncates to a whole alpha: 0x6E is 110, which becomes 66.
  const uint32_t faded = WithAlpha(colour, static_cast<uint32_t>(0.6f * static_cast<float>(colour >> 24)));
  for (int i = 0; i < kBurstParticles; ++i) {
    const double start = kParticleApart * i + delay;
    const float r = draw::R() * s;
    const float angle = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 spot = p + D3DXVECTOR3(r * std::cos(angle), 0.0f, r * std::sin(angle));
    const float height = (0.5f * draw::R() + 2.0f) * 4.0f * s;
    const float glow = (0.2f * draw::R() + 0.2f) * s;
    a_billboard(0.7, ItemParams(spot + D3DXVECTOR3(0.0f, height, 0.0f), glow, 2.0f * glow, faded), 5)
        .texture("ball_02")
        .move_to(EaseSqrt, spot)
        .size_to(EaseLinear, 3.0f * glow, 6.0f * glow)
        .envelope(0.1f, 0.9f)
        .delay(start)
        .depth(true);

    const float length = (0.2f * draw::R() + 0.2f) * s;
    const float k = 0.1f * draw::R() + 0.9f;
    const float turn = draw::kTwoPi * draw::R();
    const float c = std::cos(turn), n = std::sin(turn);
    const D3DXVECTOR3 end = p + D3DXVECTOR3(k * s * c, 0.0f, k * s * n);
    // Same angle as the end but twice the radius, so the streak closes straight inward as it
    // falls.
    const D3DXVECTOR3 far =
        p + D3DXVECTOR3(2.0f * k * s * c, 4.0f * (0.9f * draw::R() + 1.8f) * s, 2.0f * k * s * n);
    a_primitive(0.7, ItemParams(far, 0.1f * length, 2.0f * length, faded), 5)
        .texture("ball_03")
        .move_to(EaseSqrt, end)
        .envelope(0.2f, 0.8f)
        .stand_along(end, far)
        .delay(start)
        .depth(true);
  }
}

void SpawnCapture(const D3DXVECTOR3& p, int32_t colour_index, float s) {
  const uint32_t c = kSealColours[colour_index].capture;
  PlaySoundEffect("ef805", 100, 0.0);
  PlaySoundEffect("ef70z2", 100, 0.0);
  // The pointer is dropped because the constructor registers the emitter; a failed allocation
  // loses only that set of rings.
  new (std::nothrow) efEffect::CHokaku(p, HalfAlpha(c), -1.0f, kCaptureTime, 1.3f * s);
  new (std::nothrow) efEffect::CHokaku(p, c, 1.0f, kCaptureTime, s);
  SpawnCaptureBurst(p, c, s, 0.0);
  // Overlaps the first burst, whose last pair waits 0.59 s.
  SpawnCaptureBurst(p, c, s, kSecondBurst);
}
