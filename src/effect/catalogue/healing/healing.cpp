/*
 * Emits a double spiral of crosses, a burst at its top and an optional run of ice glints. The
 * update picks the stage from two clocks: elapsed drives the spiral and marks the single update
 * that bursts, while glint_time starts in that same update and, once non-zero, shuts the spiral
 * off. The spiral and the burst build their crosses through the same two helpers, one before and
 * one after the motion is added. Position and alpha are read at emission, so a holder's changes
 * affect later particles only.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/healing/healing.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace healing_local {

namespace draw = efEffect::smoke_random;

constexpr int kBurstCrosses = 32;
// A cross with a lifetime of 1.5 is therefore gone after 1 s.
constexpr double kCrossTimeScale = 1.5;
constexpr float kPi = 3.14159265f;

// A "cross_00" of colour K at q: lifetime [1.0, 1.6), half-size
// [0.4, 1.0) k, rotation 2π r.
item_builder_t<CBillboard> twinkling_cross(const D3DXVECTOR3& q, float k, uint32_t rgb) {
  const double lifetime = 1.0 + 0.6 * draw::T();
  const float size = (0.4f + 0.6f * draw::R()) * k;
  BillboardParams params = ItemParams(q, size, size, rgb);
  params.rotation = draw::kTwoPi * draw::R();
  auto cross = a_billboard(lifetime, params, 5);
  cross.texture("cross_00");
  return cross;
}

// The tail every healing cross shares: it twinkles with alpha A, tests
// depth and ages 1.5 times faster than real time.
void finish_cross(item_builder_t<CBillboard>& cross, int32_t alpha) {
  // The alpha is a signed value that a holder can set, so it is clamped before the cast; -1 would
  // otherwise turn into a huge unsigned number.
  cross.twinkle(static_cast<uint32_t>(std::clamp(alpha, 0, 255)))
      .depth(true)
      .then([](CBillboard& item) { item.time_scale = kCrossTimeScale; });
}

}  // namespace healing_local

namespace efEffect {

// Particles grow with the radius only above 3: radius 3 or less gives f, 6 gives 1.5 f and 9 gives
// 2 f. The colour is split, its low 24 bits going to rgb and its alpha byte to visible, so a
// colour with alpha 0 ends the effect at its first update.
CHealing::CHealing(const D3DXVECTOR3& p, float f, uint32_t argb, int32_t n, float g, float s1, float h)
    : CResident<CEffect>(16),
      radius(s1),
      height(h),
      particle((std::max(s1 - 3.0f, 0.0f) / 6.0f + 1.0f) * f),
      rgb(argb & 0x00FFFFFFu),
      glint_count(std::max(n, 0)),
      glint_size(g) {
  position = p;
  visible = static_cast<int32_t>(argb >> 24);
  Register(kRegisterFreeSlot);
  for (const char* name : {"cross_00", "cross_01", "circle_01"}) assets.AddTexture(name);
  PlaySoundEffect("ef071", 100, 0.0);
}

CHealing::~CHealing() = default;

void CHealing::Spiral(double step) {
  using namespace healing_local;
  // At 150 ticks a second the spiral takes about 70 ticks, so about 140 crosses over two turns.
  ForEachTick(1.0 / 150.0, elapsed, step, [&](unsigned i) {
    // Capping u at 1 also keeps the base of the pow below from going negative, which would give
    // NaN.
    const double u = std::min(elapsed - step + i / 150.0, kSpiralTime) / kSpiralTime;
    const float theta = static_cast<float>(4.0 * kPi * u);
    // The fourth root keeps the spiral wide until late: at u = 0.9375 it still has half its
    // radius.
    const float rho = radius * static_cast<float>(std::pow(1.0 - u, 0.25));
    const D3DXVECTOR3 centre(position.x, position.y + height * static_cast<float>(u), position.z);
    const D3DXVECTOR3 offset(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
    for (const D3DXVECTOR3& q : {centre - offset, centre + offset}) {
      auto cross = twinkling_cross(q, particle, rgb);
      cross.move_to(EaseSquare, [&] { return q - D3DXVECTOR3(0.0f, 1.0f + draw::R(), 0.0f); })
          .rotate_to(EaseLinear, [&] {
            // The start angle was drawn inside twinkling_cross, so it is read back from the item;
            // the turn is then half to one revolution either way.
            const float sign = (draw::W() & 1u) ? -1.0f : 1.0f;
            return cross.item()->base.rotation + sign * (draw::kTwoPi - kPi * draw::R());
          });
      finish_cross(cross, alpha());
    }
    return true;
  });
}

void CHealing::Burst() {
  using namespace healing_local;
  const D3DXVECTOR3 top(position.x, position.y + height, position.z);
  for (int i = 0; i < kBurstCrosses; ++i) {
    auto cross = twinkling_cross(top, particle, rgb);
    // The rise speed is drawn first, then the throw's radius and angle.
    cross.fly(
        EaseLinear,
        [&] {
          const float up = 5.0f + 3.0f * draw::R();
          // The sideways throw scales with the radius, the rise speed does not.
          const float q = radius * draw::R();
          const float phi = draw::kTwoPi * draw::R();
          return D3DXVECTOR3(q * std::cos(phi), up, q * std::sin(phi));
        },
        D3DXVECTOR3(0.0f, -10.0f, 0.0f));
    finish_cross(cross, alpha());
  }
}

bool CHealing::Glints(double step) {
  using namespace healing_local;
  // Advanced before the ticks, because ForEachTick is given a time that already includes the step,
  // as with elapsed.
  glint_time += step;
  const float middle = position.y + height / 2.0f;
  const uint32_t colour = rgb | 0xFF000000u;
  ForEachTick(0.05, glint_time, step, [&](unsigned) {
    for (const float scale : {2.6f, 4.0f}) {
      const double lifetime = (1.0 + 0.5 * draw::T()) / 1.5;
      // The angles below form a unit direction, so each glint lies exactly r, 0.7 to 1.5 radii,
      // from the middle of the spiral.
      const float r = (0.7f + 0.8f * draw::R()) * radius;
      const float a = draw::kTwoPi * draw::R();
      const float b = draw::kTwoPi * draw::R();
      const D3DXVECTOR3 at(position.x + r * std::cos(b) * std::cos(a), middle + r * std::sin(a),
                           position.z + r * std::sin(b) * std::cos(a));
      SpawnIceCross(at, colour, (0.8f + 0.4f * draw::R()) * scale * particle, draw::kQuarterPi, lifetime, 0.0);
    }
    // The count goes up before the test, so this relies on Update calling in only when glint_count
    // is not 0.
    return ++glints_done < glint_count;
  });
  return glints_done < glint_count;
}

bool CHealing::Update(double step) {
  if (alpha() == 0) return false;
  if (glint_time == 0) Spiral(step);
  const bool past = elapsed >= kSpiralTime;
  // elapsed is never reset here, so the burst is tied to the one step that crosses the limit: with
  // step 0.1 and elapsed 0.5, the start 0.4 lies before 0.4667 and the end past it.
  if (past && elapsed - step < kSpiralTime) {
    Burst();
    if (glint_count == 0) return false;
    if (glint_size > 0) {
      SpawnIceCross(D3DXVECTOR3(position.x, position.y + height / 2.0f, position.z), rgb | 0xFF000000u,
                    glint_size, healing_local::draw::kQuarterPi, 0.8333, 0.0);
      PlaySoundEffect("ef112", 100, 0.0);
    } else {
      PlaySoundEffect("ef108", 100, 0.0);
    }
  }
  // Also reached in the burst's own update, so the first glints do not wait a frame.
  if (past && glint_count != 0) return Glints(step);
  return true;
}

}  // namespace efEffect
