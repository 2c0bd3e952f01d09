/*
 * Fires a one-off burst of billboards at the muzzle and returns one effect that the caller steps
 * and owns. The spawner makes the flashes, sparks and glow first, then constructs the effect,
 * whose constructor adds the moving ball and the sound and keeps the growing bar. Update steps
 * that bar alone, and AddBounds reads its current rectangle, so the reported area follows the
 * bar's growth.
 */
#include "effect/catalogue/machine_gun/machine_gun.h"

#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace draw = smoke_random;

CMachineGun::CMachineGun(const D3DXVECTOR3& p, float length, double life, double start_time, float sign,
                         float thickness)
    : CEffect(5, start_time), duration(life), direction(sign) {
  BillboardParams params = ItemParams(p, 0.0f, thickness, 0xC8FFFFFF);
  // Puts the pivot at the muzzle end: a sign of 1 gives -1, so the bar lengthens from p toward +x
  // instead of about its centre.
  params.pivot[0] = -sign;
  bar.reset(a_held_item<CBillboard>(life, params, 5).size_to(EaseLinear, length, thickness).item());
  a_billboard(life, ItemParams(p, thickness, 0.25f * thickness, 0xC8C86432), 5)
      .texture("ball_03")
      .move_to(EaseLinear, p + D3DXVECTOR3(sign * length, 0.0f, 0.0f))
      .envelope(0.1f, 0.9f)
      .depth(false);
  PlaySoundEffect("ef044", 100, 0.0);
}

bool CMachineGun::Update(double step) {
  if (!bar) return false;
  const double dt = (time_mask & CurrentTimeMask) != 0 ? step : 0.0;
  if (elapsed >= duration) return false;
  return bar.advance(dt);
}

void CMachineGun::AddBounds(std::vector<EffectBounds>& bounds) {
  if (!bar) return;
  EffectBounds rect = bar->GetBounds();
  const float h = rect.bottom - rect.top;
  // The height is taken before either edge moves, so both trims are equal: a bar 10 high loses 2
  // at each edge and keeps 6.
  rect.top += 0.2f * h;
  rect.bottom -= 0.2f * h;
  const float middle = 0.5f * (rect.left + rect.right);
  if (direction < 0.0f)
    rect.left = middle;
  else
    rect.right = middle;
  bounds.push_back(rect);
}

CMachineGun* SpawnMachineGunShot(const EffectRequest& request) {
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float s = request.size;
  for (const char* texture : {"hit1", "shine_00"}) {
    BillboardParams flash = ItemParams(p, 0.0f, 0.0f, 0xFFFF5032);
    flash.rotation = draw::kTwoPi * draw::R();
    a_billboard(0.25, flash, 5).texture(texture).size_to(EaseRoot4, s).envelope(0.2f, 0.65f).depth(false);
  }
  for (int n = 0; n < 5; ++n) {
    // Drawn in its own statement, so it takes its random number before the lifetime in the call
    // below.
    const float half = 0.1f + 0.1f * draw::R();
    SpawnFlyingSpark(p, 0xC8C85032, s, half, false, 0.25 + 0.1 * draw::R());
  }
  a_billboard(0.25, ItemParams(p, 3.0f * s, 3.0f * s, 0x46C85032), 5)
      .texture("ball_02")
      .envelope(0.05f, 0.7f)
      .depth(false);
  // A failed allocation gives null without running the constructor, so the ball and sound are
  // missing while the pieces above still show.
  return new (std::nothrow)
      CMachineGun(p, request.parameter2.real(), 0.25, request.start_time, request.facing[0], 0.25f * s);
}

}  // namespace efEffect
