/*
 * Drops a delayed lightning strike from the sky, alone or as a storm of sixteen. The CThunderVolt
 * constructor creates the bolts, flash, ball and warning glow at once and sets the clocks of all
 * but the glow to minus the delay, so they wait and start together. The object keeps just its
 * bounds quad, and Update runs that quad's clock to decide when the strike is over.
 * SpawnThunderVoltOf turns a table row and a request into one strike, and SpawnThunderVoltStorm
 * places many from a fixed random seed.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/resources/effect_texture.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift.h"

namespace thunder_volt_local {

constexpr float kTwoPi = 6.2831855f;
constexpr float kBoltHeight = 40.0f;
// The engine words that give the storm its one pattern.
constexpr plovik::Xorshift::xorshift_t<128> kStormSeed{0xFAD6A65Au, 0x63F57762u, 0x9E769A2Eu, 0x74C68950u};

}  // namespace thunder_volt_local

namespace efEffect {

CThunderVolt::CThunderVolt(const D3DXVECTOR3& p, uint8_t look, double d, double start_time, float s)
    : CBoundsQuadEffect(5, start_time), position(p), size(s), alternate_look(look), delay(d) {
  using namespace thunder_volt_local;
  Register(kRegisterFreeSlot);
  bounds_form = bounds_form_t::double_width;
  if (CBillboard* quad = MakeBoundsQuad(1.0, &p.x, s / 2.0f, kBoltHeight, 0.0f, 1.0f)) {
    quad->elapsed = -d;
    bounds_quad.reset(quad);
  }
  // The first bolt is the broad core at half the size; the other two are half as wide. In the
  // alternate look the bolts keep the picture they were spawned with.
  for (int32_t i = 0; i < 3; ++i) {
    ::CLightningVolt* volt = SpawnLightningVolt(p, kBoltHeight, i == 0 ? s / 2.0f : s / 4.0f, 1.0);
    if (!volt) continue;
    volt->pointed_ends = 1;
    volt->elapsed = -d;
    if (look == 0) LoadEffectTexture(&volt->texture, "thunder_04");
  }
  if (CBillboard* flash = SpawnBillboard("circle_11", &p.x, 6.5f * s, look ? 0x806464C8u : 0x50C8C88Cu, 5, 0.7))
    flash->elapsed = -d;
  if (auto* ball = new (std::nothrow) CThunderBall(p, look, 1.0, 4.0f * s, 0.35f * s)) ball->elapsed = -d;
  // Without a delay there is nothing to warn of, and the rise would take no time.
  if (d > 0) {
    // The warning glow on the ground: it rises until the strike, holds, and
    // fades over the last half second.
    const double t = d + 1.0;
    a_primitive(t, ItemParams(p, 2.0f * s, 2.0f * s, look ? 0xFF6464C8u : 0xFFC86432u), 5)
        .texture("ball_02")
        .envelope(d / t, (t - 0.5) / t);
  }
  PlaySoundEffect("ef153", 100, d);
  PlaySoundEffect("ef931", 100, d);
}

bool CThunderVolt::Update(double step) {
  // Without a quad, whether it could not be made or has ended, the strike is over.
  if (!bounds_quad) return false;
  // The quad waits out the delay without running its channels.
  bounds_quad->elapsed += step;
  if (bounds_quad->elapsed < 0) return true;
  if (!bounds_quad->Update(step)) bounds_quad.reset();
  return static_cast<bool>(bounds_quad);
}

void CThunderVolt::AddBounds(std::vector<EffectBounds>& bounds) {
  bounds_quad.add_bounds(bounds, bounds_form, true);
}

}  // namespace efEffect

efEffect::CThunderVolt* SpawnThunderVoltOf(thunder_volt_t volt, const EffectRequest& request) {
  const thunder_volt_row_t& row = kThunderVolts[volt];
  const float s = request.size;
  const double d = request.parameter2.real();
  const float* at = request.position;
  // The ground rows ignore the height in the request and use 0.3.
  const D3DXVECTOR3 p = row.on_ground ? D3DXVECTOR3(at[0], 0.3f, at[2] - 1.0f) : D3DXVECTOR3(at[0], at[1], at[2]);
  if (row.hit_flash) {
    const float a = 5.0f * s / 3.0f;
    // The flash pieces get the same delay as the volt, so they appear as it strikes. A size of 3
    // gives a = 5 and a volt of size 2.
    SpawnHitBall(p, 0xC8C86432u, a, d);
    SpawnBall03Primitives(8, 0.6f, d, p, 0x64969632u, 0.15f, 1.1f * a);
    SpawnHitCircle(p, 0xC8969632u, 0.8f * a, d);
    PlaySoundEffect("ef933", 100, d);
    PlaySoundEffect("ef931", 100, d);
  }
  return new (std::nothrow)
      efEffect::CThunderVolt(p, row.alternate_look, d, request.start_time, row.size_factor * s);
}

void SpawnThunderVoltStorm(const D3DXVECTOR3& p, float a, double d) {
  using namespace thunder_volt_local;
  plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
  // Must be copied before the seed goes in, and put back after the last draw; a return in between
  // would leave the rest of the program on the storm's sequence.
  const plovik::Xorshift::xorshift_t<128> saved = engine;
  engine = kStormSeed;
  for (int32_t n = 0; n < 16; ++n) {
    const float rho = 5.0f * a * std::sqrt(RandomFraction());
    const float phi = kTwoPi * RandomFraction();
    const D3DXVECTOR3 q = p + D3DXVECTOR3(rho * std::cos(phi), 0.0f, rho * std::sin(phi));
    auto* volt = new (std::nothrow) efEffect::CThunderVolt(q, 0, d, 0.0, 2.0f * a / 3.0f);
    // Drawn even when the volt could not be made, so a failure does not drop this draw and shift
    // the places that follow.
    const double e = 1.2 * RandomFraction();
    if (volt) {
      // The strike itself waits e longer; its bolts and flashes keep D.
      volt->elapsed = -e;
      // The constructor already set this clock to minus d, so the quad now waits d + e, in time
      // with the sounds below.
      if (volt->bounds_quad) volt->bounds_quad->elapsed -= e;
    }
    PlaySoundEffect("ef933", 100, d + e);
    PlaySoundEffect("ef931", 100, d + e);
  }
  PlaySoundEffect("ef930", 100, d);
  engine = saved;
}
