/*
 * Sends a fireball from one point to another. The constructor starts the visible head as an item
 * that moves by itself, while Update works out the same straight path from the elapsed time and
 * leaves smoke along it. The two stay together because both use travel_time and linear motion.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/afterimage.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace move_fire_local {

constexpr double kMoveFirePuffInterval = 0.01;
constexpr int kMoveFirePuffsPerTick = 3;

}  // namespace move_fire_local

CMoveFire::CMoveFire(const D3DXVECTOR3& a, const D3DXVECTOR3& b, uint32_t k, double t, float s)
    : CEffect(16), travel_time(t > 0 && std::isfinite(t) ? t : 0.0), start(a), end(b), size(s), colour(k) {
  assets.AddTexture("smoke_00");
  Register(kRegisterFreeSlot);
  an_item<CBBAfter>(travel_time, ItemParams(start, 2.5f * size, 2.5f * size, colour), 5)
      .texture("smoke")
      .move_to(EaseLinear, end)
      .size_to(EaseLinear, 0.0f)
      .envelope(0.1f, 1.0f)
      .then([](CBBAfter& head) {
        head.interval = 0.015;
        head.afterimage_lifetime = 0.3;
      });
  PlaySoundEffect("ef044", 100, 0);
}

bool CMoveFire::Update(double step) {
  bool going = true;
  ForEachTick(move_fire_local::kMoveFirePuffInterval, elapsed, step, [&](unsigned i) {
    // Each tick gets its own moment within the step, so a long step still spreads its puffs along
    // the path. With elapsed 0.13, step 0.03 and travel time 0.5, tick 2 falls at 0.12 and w is
    // 0.24.
    const double w =
        travel_time > 0
            ? std::min((elapsed - step + move_fire_local::kMoveFirePuffInterval * i) / travel_time, 1.0)
            : 1.0;
    const D3DXVECTOR3 q = start + static_cast<float>(w) * (end - start);
    const float s = (0.8f + 0.4f * draw::R()) * size;
    for (int j = 0; j < move_fire_local::kMoveFirePuffsPerTick; ++j)
      SpawnBurnSmoke(nullptr, true, 5.0f, 5, 0.6, 0.0, q, colour, s);
    // Set after the puffs, so the end point gets its smoke before the effect stops.
    going = w < 1.0;
    return going;
  });
  return going;
}

}  // namespace efEffect
