/*
 * Runs a short thrust as a timed series of ring models laid along one direction. The constructor
 * registers the effect and plays the row's sounds; after that Run does the work at each update,
 * making the funnels once and then the pushed rings and spikes that fall due. The spawning methods
 * report whether their ring was built, and a failure travels up through Run as false, which ends
 * the thrust.
 */
#include "effect/catalogue/thrust_hits/thrust_shape.h"

#include <cmath>
#include <numbers>

#include "effect/catalogue/thrust_hits/thrust_rings.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace thrust_shape_local {

namespace draw = efEffect::smoke_random;

constexpr uint32_t kWhite = 0xFFFFFFu;
// The random turns below use the constants of smoke_random, so the build stops if those ever
// differ from the values of pi.
static_assert(draw::kQuarterPi == std::numbers::pi_v<float> / 4 &&
              draw::kTwoPi == 2 * std::numbers::pi_v<float>);

// The warm and the cool value of a pair.
struct pair_t {
  uint32_t warm;
  uint32_t cool;
  uint32_t operator()(uint8_t cool_flag) const { return cool_flag ? cool : warm; }
};

constexpr pair_t kFunnelRows{0xC83232u, 0x3232C8u};
constexpr pair_t kSpikeRows{0xC85032u, 0x87CDEBu};
// These two carry their own alpha byte, while the pairs above are bare RGB and get theirs from
// WithAlpha.
constexpr pair_t kDisc{0x64C89664u, 0x646464C8u};

}  // namespace thrust_shape_local

namespace efEffect {

// The row is kept by reference and its sounds are a span, so the row and the sound array must both
// outlive the thrust.
CThrustShape::CThrustShape(const thrust_shape_row_t& row, const D3DXVECTOR3& p, const D3DXVECTOR3& d,
                           uint8_t cool_flag, float s)
    : CMilestoneEffect(16), position(p), direction(d), size(s), cool(cool_flag), row_(row) {
  for (const char* name : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"})
    assets.AddTexture(name);
  Register(kRegisterFreeSlot);
  for (const char* sound : row_.sounds) PlaySoundEffect(sound, 100, 0);
}

bool CThrustShape::SpawnFunnel(float turn) {
  using namespace thrust_shape_local;
  const float s = size;
  // An even funnel shrinks from its starting height of 3 to 2 when s = 1 and grows to 4 when s =
  // 2; the other kind stays at 3.
  const float height = row_.funnel_grows_evenly ? 2 * s : 3.0f;
  MeshChannels channels;
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(2 * s, height, 2 * s));
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = turn;
  return SpawnAxisRing({16, 0.1f, 1.4f, "effect06"},
                       {position - 2.25f * direction,
                        D3DXVECTOR3(0, 3, 0),
                        0.0f,
                        WithAlpha(kWhite, 100),
                        WithAlpha(kFunnelRows(cool), 100),
                        {0.0f, 0.01f, 2.0f, 1.0f}},
                       0.3, {0.3f, 0.4f}, channels, direction);
}

bool CThrustShape::SpawnPushedRing() {
  using namespace thrust_shape_local;
  // Run tests the end after emitting, so elapsed may already be past kLife; the clamp then holds f
  // at 1, where the ring opens to no width. At elapsed 0.175 and size 1, f is 0.5: the ring starts
  // 1.5 along the direction and opens to a scale of 1.41. Rings made in the same update share
  // these values and differ only in their turn.
  const float f = static_cast<float>(std::fmin(elapsed / kLife, 1.0));
  const float across = 2 * size * std::sqrt(std::fmax(1 - f, 0.0f));
  const float turn = draw::kTwoPi * draw::R();
  MeshChannels channels;
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(across, 2, across));
  return SpawnAxisRing({20, 0.4f, 1.0f, "effect06"},
                       {position + 3 * size * f * direction,
                        D3DXVECTOR3(0, 2, 0),
                        turn,
                        WithAlpha(kWhite, 150),
                        WithAlpha(row_.pushed_rows[cool ? 1 : 0], 100),
                        {0.0f, 0.01f, 6.0f, 1.0f}},
                       0.225, {0.35f, 0.4f}, channels, direction);
}

bool CThrustShape::SpawnSpike() {
  using namespace thrust_shape_local;
  const float s = size;
  const uint32_t colour = kSpikeRows(cool);
  const float turn = draw::kTwoPi * draw::R();
  MeshChannels channels;
  // Starting at width s and height 0, the tube thins to nothing as it lengthens to 6 s.
  SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(0, 6 * s, 0));
  channels.uv.set(TweenColor, EaseSqrt);
  channels.uv.a[0] = 0.0f;
  channels.uv.a[1] = 0.0f;
  channels.uv.a[2] = 1.0f;
  channels.uv.a[3] = 1.0f;
  if (!SpawnAxisRing({16, 1.0f, 1.0f, "effect01"},
                     {position,
                      D3DXVECTOR3(s, 0, s),
                      turn,
                      WithAlpha(colour, 50),
                      WithAlpha(colour, 100),
                      {0.0f, 0.01f, 3.0f, 0.8f}},
                     0.2, {0.3f, 0.6f}, channels, direction))
    return false;
  a_primitive(0.4, ItemParams(position, 0.0f, 0.0f, kDisc(cool)), 5)
      .texture("circle_11")
      .axis(direction)
      .then([](CPrimitive& disc) { disc.align_to_axis = 1; })
      .size_to(EaseSqrt, 1.3f * s)
      .envelope(0.2f, 0.3f);
  // Counted only once the tube was built. The spikes member of CHitThrust2 refers to this same
  // counter.
  ++spike_count;
  return true;
}

bool CThrustShape::Run(double step) {
  using namespace thrust_shape_local;
  // Rounding in elapsed − step may take a later step across the moment
  // again; the funnels come once.
  if (!funnelled && reaches(kFunnelAt)) {
    funnelled = true;
    for (const float way : {1.0f, -1.0f})
      if (!SpawnFunnel(way * draw::R() * draw::kQuarterPi)) return false;
  }
  bool built = true;
  // The lambda stores the result and also returns it to ForEachTick; built is what ends the thrust
  // below.
  ForEachTick(kPushInterval, elapsed, step, [&](unsigned) { return built = SpawnPushedRing(); });
  if (!built) return false;
  // The limit is tested before the loop, not per tick: with three spikes made, an update spanning
  // two spike ticks leaves five.
  if (spike_count < kSpikeLimit)
    ForEachTick(kSpikeInterval, elapsed, step, [&](unsigned) { return built = SpawnSpike(); });
  return built && elapsed < kLife;
}

}  // namespace efEffect
