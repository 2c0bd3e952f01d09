/*
 * Rains lightning over a square grid, and holds the running bolt, ring and ball spawners that
 * stand beside it. SpawnThunderRainOf plays the sounds of a table row and creates the CThunder. On
 * each tick its Update asks PickOffset for a place and puts volts, a ball and sometimes a ring
 * there. PickOffset marks the cell as struck and counts it, and that count drives both the rings
 * and the end of the rain.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/thunder/thunder.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift_int.h"

namespace thunder_rain_local {

constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kPickLimit = 10000;
constexpr float kCellSize = 6.0f;
constexpr double kStrikeInterval = 0.01;
constexpr int32_t kLastStrike = 36;  // the centre cell counts as the first

}  // namespace thunder_rain_local

namespace efEffect {

CThunder::CThunder(const D3DXVECTOR3& p, float s, float k, float h)
    : CEffect(16), position(p), bolt_size(s), ring_factor(k), bolt_height(h) {
  struck[3 * kCells + 3] = 1;
  Register(kRegisterFreeSlot);
}

D3DXVECTOR3 CThunder::PickOffset() {
  using namespace thunder_rain_local;
  // The limit keeps the search finite as the grid fills: for the last strike a single one of the
  // 36 cells is still free.
  for (int32_t n = 0; n < kPickLimit; ++n) {
    const int32_t i = plovik::Xorshift::random_int() % kCells;
    const int32_t j = plovik::Xorshift::random_int() % kCells;
    if (struck[i * kCells + j]) continue;
    struck[i * kCells + j] = 1;
    ++strikes;
    // Gives the centre of the cell: indices 0 to 5 become -15, -9, -3, 3, 9 and 15.
    return {(static_cast<float>(i - 3) + 0.5f) * kCellSize, 0.0f, (static_cast<float>(j - 3) + 0.5f) * kCellSize};
  }
  // The square root spreads the points evenly over the disc; without it they would crowd towards
  // the middle. This path leaves strikes unchanged, since no cell was taken.
  const float rho = 18.0f * std::sqrt(RandomFraction());
  const float phi = kTwoPi * RandomFraction();
  return {rho * std::cos(phi), 0.0f, rho * std::sin(phi)};
}

bool CThunder::Update(double step) {
  using namespace thunder_rain_local;
  const unsigned n = CountTicks(kStrikeInterval, elapsed, step);
  for (unsigned tick = 0; tick < n; ++tick) {
    const D3DXVECTOR3 q = position + PickOffset();
    for (int32_t j = 0; j < 3; ++j) {
      const float half = bolt_size * (j == 0 ? 1.2f : 0.6f);
      // The leading :: is needed: inside efEffect the bare name would mean the sweep class
      // declared in thunder.h.
      if (::CLightningVolt* volt = SpawnLightningVolt(q, bolt_height, half, 1.0)) volt->pointed_ends = 1;
    }
    // PickOffset has already raised the count, so the first strike sees 2 and gets no ring, while
    // the second sees 3 and does.
    if (strikes % 2 == 1) SpawnThunderRing(q, 0.7, 13.0f * ring_factor, 0x646464C8u);
    new (std::nothrow) CThunderBall(q, alternate_look, 1.1, 6.0f * bolt_size, 1.2f);
    // Leaving here drops the ticks still owed in this step, so a long step cannot strike beyond
    // the full grid.
    if (strikes >= kLastStrike) return false;
  }
  return true;
}

}  // namespace efEffect

CLightningRun* SpawnRunningBolt(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float s, double delay,
                                const char* texture) {
  const D3DXVECTOR3 middle = (start + end) / 2.0f;
  auto* bolt = new (std::nothrow)
      CLightningRun(texture, start, middle, end, 0.2f * s, 0.0f,
                    ThunderTrunc(3.0f * s, kBoltMaxSegments), 0.3, 0.7f * s);
  if (!bolt) return nullptr;
  bolt->depth_test = 0;
  // A negative clock holds the bolt back until the delay has run out.
  bolt->elapsed = -delay;
  return bolt;
}

bool SpawnThunderRing(const D3DXVECTOR3& q, double lifetime, float size, uint32_t colour) {
  return static_cast<bool>(a_billboard(lifetime, ItemParams(q, 0.0f, 0.0f, colour), 5)
                               .texture("circle_11")
                               .size_to(EaseSqrt, size)
                               .envelope(0.0f, 0.7f)
                               .depth(false));
}

efEffect::CThunder* SpawnThunderRainOf(thunder_rain_t rain, const D3DXVECTOR3& p) {
  // The sounds column of kThunderRains indexes this list from the start, so a row must not ask for
  // more than these four.
  static constexpr const char* kSounds[] = {"ef153", "ef931", "ef930", "ef803"};
  const thunder_rain_row_t& row = kThunderRains[rain];
  for (int32_t i = 0; i < row.sounds; ++i) PlaySoundEffect(kSounds[i], 100, 0);
  return new (std::nothrow) efEffect::CThunder(p, row.bolt_size, row.ring_factor, 40.0f);
}

void SpawnThunderBallSized(const D3DXVECTOR3& p, float a) {
  PlaySoundEffect("ef153", 100, 0);
  new (std::nothrow) CThunderBall(p, 1, 0.5, 1.5f * a + 5.5f, 0.7f);
}
