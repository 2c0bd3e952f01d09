#include <cmath>
#include <numbers>

#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/catalogue/thrust_hits/thrust_rings.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace hit_thrust2_local {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kWhite = 0xFFFFFFu;

// The warm or the cool value of a pair.
constexpr uint32_t Pick(uint8_t cool, uint32_t warm, uint32_t cool_value) { return cool ? cool_value : warm; }

}  // namespace hit_thrust2_local

CHitThrust2::CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint8_t cool_flag, float s)
    : CMilestoneEffect(16), position(p), direction(d), size(s), cool(cool_flag) {
  Register(kRegisterFreeSlot);
  for (const char* name : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"}) assets.AddTexture(name);
  PlaySoundEffect("ef704", 100, 0);
  PlaySoundEffect("ef933", 100, 0);
}

bool CHitThrust2::SpawnFunnel(float turn) {
  using namespace hit_thrust2_local;
  const float s = size;
  const uint32_t rim = Pick(cool, 0xC83232u, 0x3232C8u);
  MeshChannels channels;
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(2 * s, 2 * s, 2 * s));
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = turn;
  return SpawnAxisRing({16, 0.1f, 1.4f, "effect06"},
                       {position - 2.25f * direction, D3DXVECTOR3(0, 3, 0), 0.0f, WithAlpha(kWhite, 100),
                        WithAlpha(rim, 100), {0.0f, 0.01f, 2.0f, 1.0f}},
                       0.3, {0.3f, 0.4f}, channels, direction);
}

bool CHitThrust2::SpawnPushedRing() {
  using namespace hit_thrust2_local;
  const float f = static_cast<float>(std::fmin(elapsed / kLife, 1.0));
  const float across = 2 * size * std::sqrt(std::fmax(1 - f, 0.0f));
  const float turn = 2 * kPi * RandomFraction();
  MeshChannels channels;
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(across, 2, across));
  return SpawnAxisRing({20, 0.4f, 1.0f, "effect06"},
                       {position + 3 * size * f * direction, D3DXVECTOR3(0, 2, 0), turn, WithAlpha(kWhite, 150),
                        WithAlpha(0x1E91FFu, 100), {0.0f, 0.01f, 6.0f, 1.0f}},
                       0.225, {0.35f, 0.4f}, channels, direction);
}

bool CHitThrust2::SpawnSpike() {
  using namespace hit_thrust2_local;
  const float s = size;
  const uint32_t colour = Pick(cool, 0xC85032u, 0x87CDEBu);
  const float turn = 2 * kPi * RandomFraction();
  MeshChannels channels;
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(0, 6 * s, 0));
  channels.uv.set(TweenColor, EaseSqrt);
  channels.uv.a[0] = 0.0f;
  channels.uv.a[1] = 0.0f;
  channels.uv.a[2] = 1.0f;
  channels.uv.a[3] = 1.0f;
  if (!SpawnAxisRing({16, 1.0f, 1.0f, "effect01"},
                     {position, D3DXVECTOR3(s, 0, s), turn, WithAlpha(colour, 50), WithAlpha(colour, 100),
                      {0.0f, 0.01f, 3.0f, 0.8f}},
                     0.2, {0.3f, 0.6f}, channels, direction))
    return false;
  a_primitive(0.4, ItemParams(position, 0.0f, 0.0f, Pick(cool, 0x64C89664u, 0x646464C8u)), 5)
      .texture("circle_11")
      .axis(direction)
      .then([](CPrimitive& disc) {
        disc.align_to_axis = 1;
        disc.face_camera = 0;
      })
      .size_to(EaseSqrt, 1.3f * s)
      .envelope(0.2f, 0.3f);
  ++spikes;
  return true;
}

bool CHitThrust2::Run(double step) {
  using namespace hit_thrust2_local;
  if (reaches(kFunnelAt)) {
    for (int i = 0; i < 2; ++i) {
      const float q = kPi / 4 * RandomFraction();
      if (!SpawnFunnel(i == 0 ? q : -q)) return false;
    }
  }
  bool built = true;
  ForEachTick(kPushInterval, elapsed, step, [&](unsigned) { return built = SpawnPushedRing(); });
  if (!built) return false;
  if (spikes < kSpikeLimit)
    ForEachTick(kSpikeInterval, elapsed, step, [&](unsigned) { return built = SpawnSpike(); });
  return built && elapsed < kLife;
}

}  // namespace efEffect
