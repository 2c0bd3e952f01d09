/*
 * Keeps a trap marker visible by constantly spawning overlapping short-lived parts. On each update
 * CTrap passes a snapshot of its settings to EmitTrapParticles, which works out the alpha and
 * calls one spawner for every interval the step passed. The parts are not tracked, so a trap that
 * is moved, recoloured or faded shows the change only in parts spawned afterwards, while older
 * ones run out their lifetimes.
 */
#include "effect/catalogue/trap/trap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace trap_local {

namespace draw = efEffect::smoke_random;

constexpr float kDomeEndAngle = 1.8849558f;  // 0.6 π
constexpr uint32_t kDomeRows = 16;
constexpr uint32_t kDomeSegments = 16;

// The colour's RGB with ⌊a × k⌋ as alpha.
uint32_t faded(uint32_t rgb, int32_t a, float k) {
  return WithAlpha(rgb, static_cast<uint32_t>(static_cast<float>(a) * k));
}

// The disc has its own fixed alpha, 120 or 60 in pass 6, and does not take the trap's opacity. At
// 0.5 s of life and one every 0.2 s, successive discs overlap.
void shadow_disc(const trap_look_t& look) {
  const float half = 1.2f * look.size;
  a_primitive(0.5, ItemParams(look.position, half, half, look.pass == 6 ? 0x3C000000u : 0x78000000u), 2)
      .texture("circle_02")
      .envelope(0.1f, 0.7f);
}

// Each ring starts at the angle elapsed, in radians, and turns 0.2 further during its 0.5 s. One
// made at 2.0 s turns from 2.0 to 2.2 while the next starts near 2.1, so the overlapping rings
// read as one slow turn.
void turning_ring(const trap_look_t& look, int32_t a, double elapsed) {
  const float half = 0.9f * look.size;
  const float rotation = static_cast<float>(elapsed);
  BillboardParams params = ItemParams(look.position, half, half, faded(look.colour, a, look.domes ? 0.3f : 0.6f));
  params.rotation = rotation;
  a_primitive(0.5, params, look.pass).texture("s_ring0").rotate_to(EaseLinear, rotation + 0.2f).envelope(0.1f, 0.7f);
}

void dome_pair(const trap_look_t& look, int32_t a) {
  const uint32_t colour = faded(look.colour, a, 0.6f);
  const MeshRecipe recipe{MeshKind::dome, kDomeSegments, kDomeRows, kDomeEndAngle, 0.0f, "effect06", look.pass,
                          EaseLinear,     0,             1,         0,             nullptr, 0};
  const EffectModelParams params{{look.position.x, look.position.y, look.position.z},
                                 {0.9f * look.size, 1.8f * look.size, 0.9f * look.size},
                                 0.0f,
                                 colour,
                                 WithAlpha(colour, 0),
                                 {0.0f, 0.0f, 1.0f, 3.0f}};
  for (int i = 0; i < 2; ++i) {
    MeshChannels channels;
    channels.uv.set(TweenVec4Rate, EaseLinear);
    // The two domes differ only in this scroll rate, 1.0 and 1.4, so their textures slide past
    // each other.
    const float along = 1.0f + 0.4f * static_cast<float>(i);
    channels.uv.a[0] = 0.1f;
    channels.uv.a[1] = along;
    channels.uv.a[2] = 0.1f;
    channels.uv.a[3] = along;
    channels.opacity.set(TweenEnvelope, EaseLinear);
    channels.opacity.a[0] = 0.2f;
    channels.opacity.b[0] = 0.7f;
    SpawnMeshEffect(recipe, params, 1.0, channels);
  }
}

// Lives 1.6 s but is emitted every 0.6 s, so up to three circles of different sizes show at once.
void growing_circle(const trap_look_t& look, int32_t a) {
  a_primitive(1.6, ItemParams(look.position, 0.0f, 0.0f, faded(look.colour, a, 0.7f)), look.pass)
      .texture("circle_04")
      .size_to(EaseSqrt, 1.4f * look.size)
      .envelope(0.1f, 0.7f);
}

// A point at radius r N and angle θ around the trap, on its floor.
D3DXVECTOR3 around(const trap_look_t& look, float r, float theta) {
  return look.position + D3DXVECTOR3(r * look.size * std::cos(theta), 0.0f, r * look.size * std::sin(theta));
}

// The rise of a part from q: (0.5 v + 2) N for the next draw v.
D3DXVECTOR3 risen(const trap_look_t& look, const D3DXVECTOR3& q) {
  return q + D3DXVECTOR3(0.0f, (0.5f * draw::R() + 2.0f) * look.size, 0.0f);
}

void rising_ball(const trap_look_t& look, int32_t a) {
  const float r = draw::R();
  const float theta = draw::R() * draw::kTwoPi;
  const float e = (0.2f * draw::R() + 0.2f) * look.size;
  const D3DXVECTOR3 q = around(look, r, theta);
  a_billboard(1.4, ItemParams(q, e, 2.0f * e, faded(look.colour, a, 0.6f)), look.pass)
      .texture(look.pass == 6 ? "ball_03" : "ball_02")
      .move_to(EaseLinear, [&] { return risen(look, q); })
      .envelope(0.1f, 0.7f);
}

void twinkling_cross(const trap_look_t& look, int32_t a) {
  const double lifetime = (0.3 * draw::R() + 0.5) * 2.2;
  const float w = (0.3f * draw::R() + 0.3f) * look.size;
  const float rho = draw::kTwoPi * draw::R();
  const float r = draw::R();
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 q = around(look, r, theta);
  BillboardParams params = ItemParams(q, w, w, 0x00505050u);
  params.rotation = rho;
  a_billboard(lifetime, params, 5)
      .texture("cross_00")
      .move_to(EaseLinear, [&] { return risen(look, q); })
      .rotate_to(EaseLinear, [&] { return rho + 2.0f * draw::kTwoPi * draw::R() - draw::kTwoPi; })
      .twinkle(static_cast<uint32_t>(a));
}

}  // namespace trap_local

void EmitTrapParticles(const trap_look_t& look, double elapsed, double step) {
  using namespace trap_local;
  const int32_t opacity = std::clamp(look.opacity, 0, 255);
  // Leaves before any random draw, so an invisible trap does not disturb the random sequence.
  if (opacity == 0) return;
  // Combines the opacity with the colour's own alpha in integers, rounding down: opacity 128 and
  // alpha 100 give 50.
  const int32_t a = opacity * static_cast<int32_t>(look.colour >> 24) / 255;
  ForEachTick(0.2, elapsed, step, [&](unsigned) {
    shadow_disc(look);
    return true;
  });
  ForEachTick(0.1, elapsed, step, [&](unsigned) {
    turning_ring(look, a, elapsed);
    return true;
  });
  if (look.domes) {
    // True only when elapsed consists of this one step. It gives the domes a pair at once instead
    // of after 0.5 s; the test for elapsed above 0 keeps a step of no time from counting as the
    // first.
    const bool first_step = elapsed > 0 && elapsed == step;
    // The cap limits the pairs after a long step; the first-step pair comes on top of it.
    const unsigned pairs = (first_step ? 1u : 0u) + std::min(CountTicks(0.5, elapsed, step), kMaxTicksPerUpdate);
    for (unsigned i = 0; i < pairs; ++i) dome_pair(look, a);
  } else {
    ForEachTick(0.6, elapsed, step, [&](unsigned) {
      growing_circle(look, a);
      return true;
    });
    ForEachTick(0.1, elapsed, step, [&](unsigned) {
      rising_ball(look, a);
      return true;
    });
  }
  if (look.sparkles)
    ForEachTick(0.25, elapsed, step, [&](unsigned) {
      twinkling_cross(look, a);
      return true;
    });
}

namespace efEffect {

// The 16 goes to the base class; the parts are drawn in the separate member pass, 5 by default. A
// colour without RGB switches them to white in pass 6, so 0x78000000 becomes 0x78FFFFFF with its
// alpha kept. That pass also selects the ball texture and the weaker shadow.
CTrap::CTrap(const D3DXVECTOR3& at, uint32_t argb, bool with_sparkles, bool with_domes, float size)
    : CResident<CEffect>(16), sparkles(with_sparkles), domes(with_domes) {
  position = at;
  scale = size;
  colour = argb;
  visible = 255;
  endless = true;
  if ((argb & 0x00FFFFFFu) == 0) {
    pass = 6;
    colour = argb | 0x00FFFFFFu;
  }
  assets.AddTexture("ball_03");
}

CTrap::~CTrap() { assets.Clear(); }

bool CTrap::Update(double dt) {
  // Still true at opacity 0, so a faded-out trap stays alive and resumes when its opacity is
  // raised.
  if (visible == 0) return true;
  // When the trap's time mask shares no bit with the current one, the step counts as 0, no
  // interval passes and nothing is spawned.
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  EmitTrapParticles({position, colour, scale, visible, pass, sparkles, domes}, elapsed, step);
  return true;
}

}  // namespace efEffect

efEffect::CTrap* SpawnTrapIndicator(int32_t row, const D3DXVECTOR3& position, float size) {
  const trap_row_t* look = kTrapRows.find(row);
  if (!look) return nullptr;
  return new (std::nothrow) efEffect::CTrap(position, look->colour, look->sparkles, look->domes, size);
}
