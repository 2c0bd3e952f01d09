/*
 * Plays a timed sequence around one point: a series of turned thunder beams, then one blast, then
 * the end. The constructor starts the first beam, and Update starts the others on a fixed interval
 * until kBeams is reached. The blast and the end hang on clock_, not on the bounds quad, which is
 * carried along for its area alone.
 */
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/factory/effect_request.h"
#include "effect/render/billboard.h"
#include "effect/smoke/explode.h"
#include "effect/tween/emit_rate.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace planet_spark_local {

constexpr double kBeamInterval = 0.2;
constexpr float kBeamTurn = 0.17453292f;  // 10 degrees

void Sounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, 0.0);
}

}  // namespace planet_spark_local

CPlanetThunderSpark::CPlanetThunderSpark(const D3DXVECTOR3& p, int32_t, double start_time)
    : CBoundsQuadHolder(5, start_time), position(p) {
  const float at[3] = {p.x, p.y, p.z};
  bounds_quad.reset(MakeBoundsQuad(1.0, at, 100.0f));
  StartBeam();
  planet_spark_local::Sounds({"ef075", "ef077b", "ef940"});
}

void CPlanetThunderSpark::StartBeam() {
  // The turn comes from the running count, so the count must rise after each beam: at 3 the beam
  // is turned by 30 degrees. It rises even if the beam could not be made.
  new (std::nothrow) CThunderBeam(position, planet_spark_local::kBeamTurn * static_cast<float>(beams_started),
                                  false, false, 1.2, 0.4f, 20.0f);
  ++beams_started;
}

bool CPlanetThunderSpark::Update(double dt) {
  if (!bounds_quad) return false;
  // The quad only traces the area: it is advanced but kept past its life.
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  bounds_quad->elapsed += step;
  bounds_quad->Update(step);
  // Starts at most one beam per update, even when a long step covers several intervals.
  if (beams_started < kBeams && CountTicks(planet_spark_local::kBeamInterval, elapsed, dt) >= 1) StartBeam();
  // The clock has to move before the two tests below, which both read it.
  clock_.advance(elapsed, dt);
  // The flag makes the blast happen once, although the clock stays past kBlastAt.
  if (!blasted_ && clock_.reaches(kBlastAt)) {
    blasted_ = true;
    Blast();
  }
  return !clock_.reaches(kEndAt);
}

void CPlanetThunderSpark::Blast() {
  for (int i = 0; i < 2; ++i) new (std::nothrow) CThunderBomb(2.0f, position);
  new (std::nothrow) CExplode(position, 24.0f, 1, 0x00C85032u, 1, 0, 0.8, 6.0f, 3.0f);
  new (std::nothrow) CExplode(position, 24.0f, 1, 0x00C85032u, 1, 0, 0.8, 4.0f, 2.0f);
  planet_spark_local::Sounds({"ef146b", "ef153", "ef931", "ef803"});
}

}  // namespace efEffect

efEffect::CPlanetThunderSpark* SpawnPlanetThunderSpark(const EffectRequest& request) {
  // Without an application the request's own x and y stand in for the
  // camera target's.
  float x = request.position[0], y = request.position[1];
  if (g_D3DApp) {
    x = g_D3DApp->target.x;
    y = g_D3DApp->target.y;
  }
  const D3DXVECTOR3 at(x, y, request.position[2] - 1.0f);
  return new (std::nothrow) efEffect::CPlanetThunderSpark(at, 0, request.start_time);
}
