/*
 * Holds two smoke emitters. CSmoke works out its ring values once per update in Prepare, and Emit
 * reads them, so the puffs of one update share radius, speed, pull and rise. CSmokeBall starts
 * clouds around a centre through SpawnSmokeCloud, switching between two colours.
 */
#include "effect/smoke/smoke.h"

#include <algorithm>
#include <cmath>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

double EndOfScaledLife(double time_scale) { return 1.0 / time_scale; }
// The scale changes the pace, not the amount: a scale of 2 gives an interval of 0.01 s and an end
// at 0.5 s, still about 50 clouds.
double ScaledInterval(double time_scale) { return 0.02 / time_scale; }

}  // namespace

CSmoke::CSmoke(const D3DXVECTOR3& at, float size_scale, float end, uint32_t argb, const D3DXVECTOR3* velocity,
               double emit_interval, float start)
    : CPreloadEmitter(emit_interval, kDuration, {"smoke"}),
      position(at),
      scale(size_scale),
      colour(argb),
      alpha(static_cast<uint8_t>(argb >> 24)),
      start_radius(start),
      end_radius(end),
      has_drift(velocity ? 1 : 0) {
  // Copied, so the caller's vector need not outlive the constructor.
  if (velocity) drift = *velocity;
}

bool CSmoke::Prepare(double) {
  // Capped at 1, because a step may carry elapsed past the end and the ring would then outgrow
  // end_radius.
  const float h = static_cast<float>(std::min(elapsed, kDuration) / kDuration);
  ring_ = start_radius + (end_radius - start_radius) * h;
  // Falls from the full end_radius at h = 0 to 0.3 of it at h = 1; h = 0.6 gives 0.86. The inner
  // max keeps the square root's argument from going negative.
  speed_ = (0.7f * std::sqrt(std::max(0.0f, 1.0f - h * h)) + 0.3f) * end_radius;
  pull_ = std::pow(h, 1.5f) * end_radius / 4.0f;
  rise_ = std::pow(h, 4.0f) * end_radius / 4.0f;
  return true;
}

void CSmoke::Emit(unsigned, double) {
  const float theta = draw::kTwoPi * draw::R();
  const float spread = 0.6f + 0.4f * draw::R();
  const float b = spread * (0.2f + 0.1f * draw::R()) * (1.2f * end_radius + ring_ / 4.0f) * scale;
  const float a = std::trunc((0.8f + 0.4f * draw::R()) * static_cast<float>(alpha));
  // The random factor can lift alpha above a byte: 240 times 1.16 gives 278, which would lose its
  // top bit in the shift, so it is capped at 255.
  const uint32_t argb = static_cast<uint32_t>(std::min(255.0f, a)) << 24 | (colour & 0x00FFFFFFu);
  const double lifetime = 0.7 + 0.2 * draw::R();
  const D3DXVECTOR3 out(std::cos(theta), 0.0f, std::sin(theta));
  // The puff sets off along out, plus any drift, while the last vector points back to the centre
  // and upward.
  a_billboard(lifetime, ItemParams(position + ring_ * out, b, b, argb), 2)
      .texture("smoke")
      .fly(EaseLinear, has_drift ? speed_ * out + drift : speed_ * out,
           D3DXVECTOR3(-pull_ * out.x, rise_, -pull_ * out.z))
      .size_to(EaseLinear, 2.0f * b)
      .envelope(0.15f, 0.7f)
      .then([&](CBillboard& item) {
        const float f = 0.5f + 0.3f * draw::R();
        item.colour_channel.set(TweenVec4, EaseSquare);
        // Sets the starting colour to a darkened share of the puff's own: red 240 with f = 0.65
        // becomes about 0.61.
        item.colour_channel.a[0] = static_cast<float>((colour >> 16) & 0xFFu) * f / 255.0f;
        item.colour_channel.a[1] = static_cast<float>((colour >> 8) & 0xFFu) * f / 255.0f;
        item.colour_channel.a[2] = static_cast<float>(colour & 0xFFu) * f / 255.0f;
        item.colour_channel.a[3] = static_cast<float>(alpha) / 255.0f;
      })
      .depth(false);
}

CSmokeBall::CSmokeBall(const D3DXVECTOR3& at, double scale)
    : CPreloadEmitter(ScaledInterval(scale), EndOfScaledLife(scale), {"smoke_00"}),
      position(at),
      time_scale(scale) {
  PlaySoundEffect("ef072", 100, 0);
}

// Checked before the ticks are counted, since the interval and end time were divided by this scale
// unchecked.
bool CSmokeBall::Prepare(double) { return time_scale > 0 && std::isfinite(time_scale); }

void CSmokeBall::Emit(unsigned, double) {
  const float d = 4.0f - 3.0f * draw::R();
  const D3DXVECTOR3 u = RandomDirection();
  // Gives 70 to 139, which fits the top byte when shifted.
  const uint32_t a = 70u + draw::W() % 70u;
  // Sideways the cloud heads back over the centre: half its offset per second, whatever the
  // distance.
  const D3DXVECTOR3 velocity(-0.5f * d * u.x, 3.0f + 2.0f * draw::R(), -0.5f * d * u.z);
  const uint32_t rgb = light_next ? light : dark;
  const float cloud_scale = 1.5f + 1.5f * draw::R();
  SpawnSmokeCloud(position + d * u, a << 24 | rgb, cloud_scale, &velocity, 0.0, time_scale);
  // Flips between 0 and 1; it starts at 0, so the first cloud is dark.
  light_next ^= 1;
}

}  // namespace efEffect
