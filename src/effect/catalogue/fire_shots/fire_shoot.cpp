/*
 * Fires a shot that flies straight or in an arc and may light flames where it lands.
 * SpawnFireShoot throws out the puffs at the muzzle and reads flight time and arc height from the
 * request; the CFireShoot constructor then sets the path, launches the head and prepares the
 * flames. The flames are not registered: Update counts their time and runs them by hand, and the
 * shot lives on after its flight until they are gone.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/catalogue/flames/flames.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/billboard.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"

namespace draw = efEffect::smoke_random;

namespace fire_shoot_local {

constexpr float kPi = 3.14159265f;
constexpr double kDefaultFlight = 1.0;
constexpr float kDefaultSpeed = 20.0f;
constexpr double kPuffLifetime = 0.4;

// A given value, or the default for 0 (and for what is no finite number).
template <class T>
T OrDefault(T value, T fallback) {
  // NaN differs from 0, so the finite test is needed to catch it. Negative values are kept: a
  // speed of -5 flies backwards.
  return value != 0 && std::isfinite(value) ? value : fallback;
}

}  // namespace fire_shoot_local

namespace efEffect {

CFireShoot::CFireShoot(const D3DXVECTOR3& p, uint32_t c, float speed, double flight, float arc_height,
                       bool flames, double start_time, float facing, float s)
    : CFireProjectile(start_time, fire_shoot_local::OrDefault(flight, fire_shoot_local::kDefaultFlight), p, p, s,
                      c) {
  namespace local = fire_shoot_local;
  const float v = local::OrDefault(speed, local::kDefaultSpeed);
  // Uses the member, not the `flight` parameter, because the default has been applied only there.
  // With both defaults the reach is 20 units.
  const auto reach = static_cast<float>(v * flight_time);
  start = D3DXVECTOR3(p.x, p.y, p.z - 1.0f);
  // Facing 1 gives 0, along +x; facing -1 gives -π, along -x.
  const float theta = (facing - 1.0f) * local::kPi / 2.0f;
  end = start + D3DXVECTOR3(reach * std::cos(theta), reach * std::sin(theta), 0.0f);
  if (arc_height > 0) end.y = 0.0f;
  const fire_path_t curve{TweenCurve, end, D3DXVECTOR3(0.0f, arc_height, 0.0f)};
  // The head colour is fixed; the shot's own colour goes to the trail and the smoke.
  head = LaunchFireHead(flight_time, start, size, kHeadColour, colour, curve, kOvertimePosition);
  PlayFireLaunch();
  if (!flames) return;
  // A flight of 0.5 s makes the flames wait 0.4 s. One shorter than kFlameLead lights them at once
  // instead of giving a negative wait.
  const double lead = std::max(0.0, flight_time - kFlameLead);
  for (const float spacing : {facing, -facing}) {
    auto* flame = new (std::nothrow) CGroundFlame(end, kFlameColour, kFlameCount, false, 0.0, spacing, size / 2);
    if (!flame) continue;
    flame->elapsed = -lead;
    ground_flames.push_back(flame);
  }
}

CFireShoot::~CFireShoot() {
  for (CEffect* flame : ground_flames) delete flame;
}

bool CFireShoot::Update(double step) {
  // Without a head the shot ends at once, even if flames are waiting; the destructor frees them.
  if (!head) return false;
  std::erase_if(ground_flames, [step](CEffect* flame) {
    flame->elapsed += step;
    // A flame still below zero is kept but not updated; its first update comes once its time
    // reaches 0.
    if (flame->elapsed < 0 || flame->Update(step)) return false;
    delete flame;
    return true;
  });
  // The time test comes first, so from flight_time on the head is no longer advanced and drops no
  // smoke.
  if (elapsed >= flight_time || !AdvanceHead(step)) return FlamesLeft();
  const CBillboard* at[] = {head};
  DropFireSmoke(elapsed, step, at, 1, colour, size, true);
  return true;
}

void CFireShoot::AddBounds(std::vector<EffectBounds>& bounds) {
  if (elapsed < flight_time) CFireProjectile::AddBounds(bounds);
  for (CEffect* flame : ground_flames)
    if (flame->elapsed >= 0) flame->AddBounds(bounds);
}

}  // namespace efEffect

efEffect::CFireShoot* SpawnFireShoot(const EffectRequest& request, uint32_t colour, bool arc, bool flames) {
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float a = request.facing[0], s = request.size;
  for (int i = 1; i <= 4; ++i) {
    const float alpha = static_cast<float>(i) * fire_shoot_local::kPi / 8.0f;
    for (const float side : {-1.0f, 1.0f}) {
      const float u = 2.0f + draw::R();
      const float puff = (0.3f + 0.1f * draw::R()) * s;
      // The added 0.7 pushes even the sideways puffs ahead: at i = 4 the cosine is about 0, and u
      // = 2 gives a drift of about (1.4a, ±2).
      const D3DXVECTOR3 drift = u * D3DXVECTOR3(a * (std::cos(alpha) + 0.7f), side * std::sin(alpha), 0.0f);
      if (CBillboard* item = SpawnFireSmoke(p, colour, puff, &drift, fire_shoot_local::kPuffLifetime))
        item->depth_test = 0;
    }
  }
  const float third = request.parameter3.real();
  // With the arc flag, a parameter of 8 means 0.8 s and a height of 8; without it, 8 s. A
  // parameter of 0 gives the default time and, with no height, a level shot in either case.
  const double flight = arc ? third / 10.0 : third;
  return new (std::nothrow) efEffect::CFireShoot(p, colour, request.parameter2.real(), flight,
                                                 arc ? third : 0.0f, flames, request.start_time, a, s);
}
