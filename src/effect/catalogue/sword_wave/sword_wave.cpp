/*
 * Sends a series of glowing waves over the ground ahead of a position, with streaks rising from
 * them and, if asked for, one set of lightning arcs. The constructor bounds its inputs, registers
 * the effect and plays the sounds. Update hands each step to the base tick emitter, whose hooks
 * are Prepare for the waves and Emit for the streaks, and then checks whether the arcs are due.
 * All the pieces are placed from the same heading and size through direction() and centre().
 */
#include "effect/catalogue/sword_wave/sword_wave.h"

#include <cmath>
#include <new>

#include "effect/factory/effect_bounds.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace sword_wave_local {

constexpr uint32_t kWaveColour = 0x786464C8u;
constexpr double kPieceLifetime = 0.4;
constexpr double kWaveInterval = 0.1;
constexpr double kStreakInterval = 0.02;
// Streak ticks before this time are dropped by Emit, not saved up for later.
constexpr double kStreaksFrom = 0.1;
constexpr double kArcsAt = 0.1;
constexpr double kEnd = 0.6;

}  // namespace sword_wave_local

// Size, height and heading are bounded as they are stored, so the later geometry works on the
// bounded values and not on the raw arguments.
CSwordSkill::CSwordSkill(const D3DXVECTOR3& at, float a, uint8_t bolts_flag, float s, float h)
    : CTickEmitter(16, sword_wave_local::kStreakInterval, sword_wave_local::kEnd),
      position(at),
      size(BoundEffectFloat(s, effect_bound_t::kSize)),
      height(BoundEffectFloat(h, effect_bound_t::kScalar)),
      heading(BoundEffectFloat(a, effect_bound_t::kAngle)),
      bolts(bolts_flag) {
  Register(kRegisterFreeSlot);
  for (const char* sound : {"ef908", "ef933", "ef060"}) PlaySoundEffect(sound, 100, 0);
}

// Heading 0 points along +z and π/2 along +x.
D3DXVECTOR3 CSwordSkill::direction() const { return D3DXVECTOR3(std::sin(heading), 0.0f, std::cos(heading)); }

// One size ahead of the position, which is also the midpoint of the arcs' span from 0.3 to 1.7 ×
// size.
D3DXVECTOR3 CSwordSkill::centre() const { return position + size * direction(); }

void CSwordSkill::Wave() {
  using namespace sword_wave_local;
  // A size below 2 makes the long extent negative or zero: the ring and the
  // circle are mirrored or flat along the heading, and nothing is culled.
  static constexpr MeshRecipe kRing{MeshKind::ring, 12, 1, 1.5f, 1.0f,    "effect09", 5,
                                    nullptr,        0,  1, 0,    nullptr, 0};
  const D3DXVECTOR3 c = centre();
  const float s = size;
  const float length = s - 2.0f;
  const EffectModelParams params{
      {c.x, c.y, c.z}, {1.0f, 0.1f * s, length},
      heading,         WithAlpha(kWaveColour, 0),  // the top edge starts transparent
      kWaveColour,     {0.0f, 0.0f, 3.0f, 1.0f}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseSineBump);
  channels.scale.a[0] = 0.1f;
  channels.scale.a[1] = height;
  channels.scale.a[2] = length;
  channels.uv.set(TweenVec4Rate, EaseLinear);
  channels.uv.a[0] = 0.5f;
  channels.uv.a[2] = 0.5f;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.2f;
  channels.opacity.b[0] = 0.8f;
  SpawnMeshEffect(kRing, params, kPieceLifetime, channels);

  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  // The width is fixed and only the length follows the size: size 5 gives a length of 3 and a glow
  // of 1.5 by 4.5.
  BillboardParams glow = ItemParams(c, 1.5f, 1.5f * length, kWaveColour);
  glow.rotation = heading;
  a_primitive(kPieceLifetime, glow, 5).texture("ball_02").axis(up).envelope(0.2f, 0.8f);
  // Starts as a line of no width and opens to 1.4 while its length grows by a fifth, from 3 to 3.6
  // at size 5.
  BillboardParams circle = ItemParams(c, 0.0f, length, kWaveColour);
  circle.rotation = heading;
  a_primitive(kPieceLifetime, circle, 5)
      .texture("circle_11")
      .axis(up)
      .size_to(EaseSqrt, 1.4f, 1.2f * length)
      .envelope(0.0f, 0.8f);
}

void CSwordSkill::Arcs() {
  // A wave of size 0 would give arcs of width 0 whose segment count divides
  // by 0: such a wave shows no arcs.
  if (!(size > 0.0f)) return;
  const D3DXVECTOR3 d = direction();
  const D3DXVECTOR3 a = position + 0.3f * size * d;
  const D3DXVECTOR3 b = position + 1.7f * size * d;
  // The three arcs share both ends and differ only in the height of their middle point.
  for (float k : {0.3f, 0.6f, 0.9f}) {
    const D3DXVECTOR3 m = (a + b) / 2.0f + D3DXVECTOR3(0.0f, k * height, 0.0f);
    auto* volt = new (std::nothrow)::CLightningVolt(a, m, b, 0.1f * size, 0.0f, 0.03f);
    // A failed allocation costs one arc; the others and the sounds still follow.
    if (!volt) continue;
    volt->lifetime = 0.5;
    volt->jag_amplitude = 0.4f * size;
    const D3DXVECTOR3 am = a - m, mb = m - b;
    // The length of the two straight legs, from which the segment count follows at one per 0.5 ×
    // size. With size 1, height 2 and k = 0.9 the legs total about 3.86, giving 7 segments.
    const float span = D3DXVec3Length(&am) + D3DXVec3Length(&mb);
    // Capped before the conversion: the bolt takes at most kBoltMaxSegments.
    volt->segment_count =
        static_cast<int32_t>(std::fmin(std::floor(span / (0.1f * size) / 5.0f), float(kBoltMaxSegments)));
    // Runs after the jag amplitude and segment count are set, so the bolt is built with these
    // values.
    volt->BuildBolt();
    volt->last_visible = volt->segment_count;
    volt->pointed_ends = 1;
  }
  PlaySoundEffect("ef153", 100, 0);
  PlaySoundEffect("ef931", 100, 0);
}

// Waves run on their own 0.1 s ticks, separate from the base's 0.02 s streak ticks. Returning
// false from the lambda stops only the wave ticks; Prepare itself returns true, so streaks go on
// after the last wave.
bool CSwordSkill::Prepare(double step) {
  ForEachTick(sword_wave_local::kWaveInterval, elapsed, step, [&](unsigned) {
    if (wave_count >= kWaves) return false;
    Wave();
    ++wave_count;
    return true;
  });
  return true;
}

void CSwordSkill::Emit(unsigned, double) {
  if (elapsed < sword_wave_local::kStreaksFrom) return;
  const D3DXVECTOR3 c = centre();
  const D3DXVECTOR3 d = direction();
  const double lifetime = 0.2 + 0.1 * draw::T();
  const float w = (0.02f + 0.04f * draw::R()) * height / 2.5f;
  const float h = (0.4f + 0.4f * draw::R()) * height / 2.5f;
  const float r = (0.7f + 0.2f * draw::R()) * size;
  // Signed, so streaks start on both sides of the centre along the heading, up to 0.9 × size away.
  const float v = 2.0f * draw::R() - 1.0f;
  const D3DXVECTOR3 q = c + r * v * d;
  // Captured by reference and filled in by the first step of the chain. The later steps take
  // functions instead of the value, so they read the finished target and not this starting one.
  D3DXVECTOR3 target = q;
  a_primitive(lifetime, ItemParams(q, w, h, 0x646464C8u), 5)
      .texture("effect06")
      .then([&](CPrimitive&) {
        // Ends 20% farther from the centre than it began, so streaks lean outward as they rise: r
        // = 0.8 × size and v = 0.5 move from 0.4 to 0.48 × size ahead.
        target = c + 1.2f * r * v * d + D3DXVECTOR3(0.0f, (0.6f + 0.3f * draw::R()) * height, 0.0f);
      })
      .move_to(EaseLinear, [&] { return target; })
      .envelope(0.2f, 0.8f)
      .stand_along(q, [&] { return target; });
}

bool CSwordSkill::Update(double step) {
  const bool going = CTickEmitter::Update(step);
  // Must follow the base update, since elapsed - step stands for the time before this step. The
  // pair of tests holds on the step that crosses 0.1 s: from 0.096 to 0.112 it fires, and the next
  // step no longer does. A single long step from 0 to 0.25 fires too.
  if (bolts && elapsed >= sword_wave_local::kArcsAt && elapsed - step < sword_wave_local::kArcsAt) Arcs();
  return going;
}

}  // namespace efEffect
