/*
 * Moves the charms and sets off what follows their arrival. Each update turns the elapsed time
 * into a share of the flight, gets a point from that share and hands point and turn to StepQuad,
 * so a charm's place follows from its clock and not from earlier steps. Two kinds also set off a
 * burst, Strike or Seal, in the one update whose step crosses the arrival time. The parts of a
 * burst are items with lifetimes of their own, many started late by a delay or a negative clock,
 * so they can outlast the charm.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/paper_charms/paper_charms.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift_int.h"

namespace charm_kinds_local {

namespace draw = efEffect::smoke_random;

// A fraction of a time the charms divide by; a time that is not positive
// counts as already over.
double Share(double t, double whole) { return whole > 0.0 ? std::min(t / whole, 1.0) : 1.0; }

// A glow at `at` in `pass` swelling linearly from nothing to half size z
// under the opacity envelope (rise, fall), drawn over everything.
item_builder_t<CBillboard> Swell(const char* texture, int32_t pass, double lifetime, const D3DXVECTOR3& at,
                                 uint32_t colour, float z, float rise, float fall) {
  auto item = a_billboard(lifetime, ItemParams(at, 0.0f, 0.0f, colour), pass);
  item.texture(texture).size_to(EaseLinear, z).envelope(rise, fall).depth(false);
  return item;
}

// One crackling bolt from p out to a random point 2q away, through the
// middle: half width `width`, jagged up to (1.8 … 2.2) q, 4 to 7 segments.
void Crackle(const D3DXVECTOR3& p, float q, float width) {
  // This function's own four draws come before the allocation, so a bolt that cannot be made still
  // uses them up.
  const float theta1 = static_cast<float>(draw::T()) * draw::kTwoPi;
  const float theta2 = static_cast<float>(draw::T()) * draw::kTwoPi;
  // The bracket is a unit vector (cos² + sin² of theta1 is 1), so s lies 2q from p whichever
  // angles are drawn.
  const D3DXVECTOR3 s = p + 2.0f * q *
                                D3DXVECTOR3(std::cos(theta1) * std::cos(theta2), std::sin(theta1),
                                            std::cos(theta1) * std::sin(theta2));
  const D3DXVECTOR3 m = 0.5f * (p + s);
  const float jag = (static_cast<float>(draw::T()) * 0.4000001f + 1.8f) * q;
  const int32_t segments = 4 + plovik::Xorshift::random_int() % 4;
  auto* volt = new (std::nothrow) CLightningVolt(p, m, s, width, 0.0f, 0.03f);
  if (!volt) return;
  volt->lifetime = 0.4;
  volt->jag_amplitude = jag;
  volt->segment_count = segments;
  volt->last_visible = segments;
  volt->BuildBolt();
  volt->pointed_ends = 1;
}

}  // namespace charm_kinds_local

namespace efEffect {

CTorvekGourai::CTorvekGourai(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double flight,
                             double spin, float charm_size)
    : CCharmFlight(true, 0xFFFFFFFFu, from, to, turn, flight + spin, charm_size),
      total(flight + spin),
      flight_fraction(static_cast<float>(flight / (flight + spin))) {}

D3DXVECTOR3 CTorvekGourai::PositionAt(double t) const {
  const double f = charm_kinds_local::Share(t, total);
  return f < flight_fraction ? Along(f / flight_fraction) : end;
}

void CTorvekGourai::Bolts(const D3DXVECTOR3& at, float scale) {
  for (int k = 0; k < 3; ++k) charm_kinds_local::Crackle(at, scale, k == 0 ? scale : scale / 2.0f);
}

bool CTorvekGourai::Update(double step) {
  const float a = flight_fraction;
  const double f = charm_kinds_local::Share(elapsed, total);
  const bool flying = f < a;
  float turn = rotation;
  if (!flying) {
    // A charm without a spin phase has its turns done.
    const float spun = a < 1.0f ? static_cast<float>((f - a) / (1.0f - a)) : 1.0f;
    // The cube makes the spin start slowly: halfway through, spun is 0.5 and the charm has made
    // 0.125 × 3 = 0.375 of a turn; at the end it has made all three.
    turn = rotation + spun * spun * spun * kCharmTurns;
  }
  StepQuad(step, PositionAt(elapsed), turn);

  // The bolts trail a step behind: the ticks of the step before this one.
  const float scale = size / 3.0f * (flying ? 1.0f : 1.0f + 2.0f * static_cast<float>(f - a));
  const double interval = flying ? 0.02 : 0.15;
  const double before = elapsed - step;
  const unsigned ticks = BoundedTicks(interval, before, step);
  // The bolts of a tick start where the charm was at that tick, so a long step spreads them along
  // the path instead of piling them up at the newest point.
  for (unsigned i = 0; i < ticks; ++i) Bolts(PositionAt(before + i * interval), scale);

  // Neighbouring steps cannot both hold the arrival, so the strike falls once. It is tested before
  // the return, so a step that leaps over the whole spin still strikes.
  if (Crossed(a * total, step)) Strike();
  return total > elapsed;
}

void CTorvekGourai::Strike() {
  using charm_kinds_local::Swell;
  // The time left for the spin: (1 − 0.15) × 2 = 1.7 s for a 0.3 s flight in a total of 2 s.
  const double h = (1.0 - flight_fraction) * total;
  const float w = size * 3.0f;
  const D3DXVECTOR3 ground(end.x, 0.1f, end.z);
  Swell("ball_02", 2, h, end, 0x64000000u, 1.2f * w, 0.8f, 0.9f);
  Swell("ball_05", 5, h, end, 0xF06464C8u, w, 0.8f, 0.9f);
  a_primitive(1.2 * h, ItemParams(ground, 0.0f, 0.0f, 0xF06464C8u), 5)
      .texture("ball_05")
      .size_to(EaseLinear, 2.0f * w)
      .envelope(0.8f, 0.9f)
      .depth(true);

  // Bolts, ring and ball wait for 90% of the spin, 1.53 s of 1.7: a clock set to −d takes d
  // seconds to reach zero. The last three sounds are delayed by the same d and must stay in step
  // with it.
  const double d = 0.9 * h;
  for (int k = 0; k < 3; ++k)
    if (CLightningVolt* volt = SpawnLightningVolt(ground, end.y, k == 0 ? size * 1.2f : size * 0.6f, 1.0)) {
      volt->elapsed = -d;
      volt->pointed_ends = 1;
    }
  const float at[3] = {ground.x, ground.y, ground.z};
  if (CBillboard* ring = SpawnBillboard("circle_11", at, size * 1.6f * 13.0f, 0x646464C8u, 5, 0.7))
    ring->elapsed = -d;
  if (auto* ball = new (std::nothrow) CThunderBall(ground, 1, 1.1, size * 1.6f * 6.0f, 1.2f))
    ball->elapsed = -d;

  PlaySoundEffect("ef104", 100, 0.0);
  PlaySoundEffect("ef153", 100, 0.1 * d);
  for (const char* name : {"ef146b", "ef931", "ef930b"}) PlaySoundEffect(name, 100, d);
}

CTorvekAttack::CTorvekAttack(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double life,
                             float charm_size)
    : CCharmFlight(true, 0xFFFFFFFFu, from, to, turn, life, charm_size), lifetime(life) {}

bool CTorvekAttack::Update(double step) {
  // Share stops at 1, so an update that overshoots the lifetime puts the charm on end and not
  // beyond it.
  StepQuad(step, Along(charm_kinds_local::Share(elapsed, lifetime)), rotation);
  return lifetime > elapsed;
}

CTorvekHold::CTorvekHold(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double flight_time,
                         double hold_time, float charm_size)
    : CCharmFlight(false, 0xFFFFFFFFu, from, to, turn, flight_time + hold_time, charm_size),
      total(flight_time + hold_time),
      flight(flight_time),
      hold(hold_time),
      flight_fraction(static_cast<float>(flight_time / (flight_time + hold_time))) {}

bool CTorvekHold::Update(double step) {
  // The share is of the flight, not of the total, so it stays at 1 through the hold and the charm
  // rests on end. Dropping back to the plain rotation at arrival shows no jump, since three whole
  // turns end where they began.
  const double f = charm_kinds_local::Share(elapsed, flight);
  StepQuad(step, Along(f), elapsed < flight ? rotation + static_cast<float>(f) * kCharmTurns : rotation);
  if (Crossed(flight, step)) Seal();
  return elapsed < total;
}

void CTorvekHold::Seal() {
  namespace draw = charm_kinds_local::draw;
  using charm_kinds_local::Swell;
  const float w = size * 2.0f;
  // For a hold of 1.5 s the burst begins 1.2 s after arrival: rings at 1.2, 1.35 and 1.5 s, puffs
  // of burn smoke from 1.2 to 1.79 s, and the fail item at 1.4 s.
  const double d = 0.8 * hold;
  Swell("circle_02", 6, hold, end, 0x64FFFFFFu, 2.4f * w, 0.5f, 0.9f);
  Swell("ball_05", 5, hold, end, 0xF0C86432u, 2.0f * w, 0.5f, 0.9f);
  for (int i = 0; i < 3; ++i)
    a_billboard(0.6, ItemParams(end, w, w, 0x28C86432u), 5)
        .texture("circle_11")
        .size_to(EaseLinear, 1.6f * w)
        .envelope(0.0f, 0.7f)
        .depth(false)
        .delay(d + 0.15 * i);
  for (int i = 0; i < 60; ++i) {
    const float z = (static_cast<float>(draw::T()) * 0.40000004f + 0.8f) * w;
    SpawnBurnSmoke(nullptr, false, 5.0f, 2, 0.6, -(d + 0.01 * i), end, i % 2 == 0 ? 0xA0969632u : 0xA0C86432u,
                   z);
  }
  if (auto* smoke = new (std::nothrow) CSmoke(end, 1.0f, 2.0f * w, 0xC8969632u, nullptr, 0.015, 0.0f))
    smoke->elapsed = -d;
  if (auto* fail = new (std::nothrow) CBatFailItem(end, w / 3.0f, 0.8f, 0xA0C86432u))
    fail->elapsed = -(d + 0.2);
  PlaySoundEffect("ef075", 100, 0.0);
  PlaySoundEffect("ef064", 100, d);
  PlaySoundEffect("ef098", 100, d);
}

CTorvekSexy::CTorvekSexy(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float turn, double life,
                         float charm_size)
    : CCharmFlight(false, 0xFFFFA0F0u, from, to, turn, life, charm_size), lifetime(life) {}

bool CTorvekSexy::Update(double step) {
  const double f = charm_kinds_local::Share(elapsed, lifetime);
  StepQuad(step, Along(f), elapsed < lifetime ? rotation + static_cast<float>(f) * kCharmTurns : rotation);
  return lifetime > elapsed;
}

}  // namespace efEffect
