/*
 * Emits smoke clouds at a steady rate around a point that its holder may move. Update turns the
 * step into ticks, and each tick draws a place, a size and a drift and hands them to
 * SpawnSmokeCloud. Position, scale, colour and opacity are read afresh on each Update, so a change
 * shows in the clouds spawned after it.
 */
#include "effect/catalogue/smoke_puffs/smoke_test.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

CSmokeTest::CSmokeTest(const D3DXVECTOR3& at, double cloud_density, float size)
    : CResident<CEffect>(16), density(cloud_density) {
  position = at;
  scale = std::isfinite(size) ? size : 0.0f;
  colour = 0x80808080u;
  visible = 255;
  endless = true;
  assets.AddTexture("smoke_00");
}

CSmokeTest::~CSmokeTest() { assets.Clear(); }

bool CSmokeTest::Update(double dt) {
  if (visible == 0) return true;
  // The negated comparison also catches NaN. Zero must stop here because the interval below is
  // divided by the density.
  if (!(density > 0.0) || !std::isfinite(density)) return true;
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  const uint32_t opacity = static_cast<uint32_t>(std::clamp(visible, 0, 255));
  // Multiplying before dividing keeps the integer precision: alpha 128 at opacity 128 gives 16384
  // / 255 = 64.
  const uint32_t tinted = ((colour >> 24) * opacity / 255u) << 24 | (colour & 0x00FFFFFFu);
  const float r = scale;
  ForEachTick(kInterval / density, elapsed, step, [&](unsigned) {
    // At scale 0.1 the spread runs from 0.3 up toward 1, at scale 1 from 3 down toward 1.
    const float spread = 3.0f * r + draw::R() * (1.0f - 3.0f * r);
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 d = spread * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
    const float puff = (1.0f + draw::R()) * r;
    // The sideways drift opposes the offset, so clouds move back over the centre while they rise.
    const D3DXVECTOR3 drift(-0.5f * d.x, 3.0f + 2.0f * draw::R(), -0.5f * d.z);
    SpawnSmokeCloud(position + d, tinted, puff, &drift, 0.0, density);
    return true;
  });
  return true;
}

}  // namespace efEffect

efEffect::CSmokeTest* SpawnSmokeTest(const D3DXVECTOR3& p, float size) {
  return new (std::nothrow) efEffect::CSmokeTest(p, 1.0, size);
}
