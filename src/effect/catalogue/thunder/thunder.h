// Thunder: a rain of strikes on a 6 × 6 grid, a delayed strike from the sky
// with its warning glow, a storm of such strikes in a fixed pattern, a sweep
// of running bolts along a line, and a scrolling railgun beam that fires rings
// along its axis; with the spawners that add sounds, shine balls and fans of
// running bolts.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/held_item.h"
#include "effect/tween/easing.h"
#include "platform/d3dx9/d3dx9math.h"

class CLightningRun;
class CThunderBall;

// trunc(v) within 0..hi; 0 for NaN and anything below 1.
constexpr int32_t ThunderTrunc(float v, int32_t hi) {
  if (!(v >= 1.0f)) return 0;
  return v >= static_cast<float>(hi) ? hi : static_cast<int32_t>(v);
}

namespace efEffect {

// 35 strikes, one per 0.01 s, each on a free cell of a 6 × 6 grid of 6-unit
// cells about the position (the centre cell (3, 3) is taken from the start):
// three volts from `bolt_height` above, a ring on every other strike and a
// ball of lightning. Registered in pass 16; ends after the 35th strike.
// Draws per strike: pairs of cell indices (random_int) until a free cell is
// found (at most 10000 pairs; then ρ and φ of a random point within 18), then
// the volts' and the ball's own.
class CThunder : public CEffect {
 public:
  static constexpr int32_t kCells = 6;

  CThunder(const D3DXVECTOR3& position, float bolt_size, float ring_factor, float bolt_height);
  bool Update(double step) override;

  bool struck_cell(int32_t i, int32_t j) const { return struck[i * kCells + j] != 0; }

  D3DXVECTOR3 position;
  float bolt_size;
  float ring_factor;
  uint8_t struck[kCells * kCells] = {};
  int32_t strikes = 1;
  uint8_t alternate_look = 1;
  float bolt_height;

 private:
  D3DXVECTOR3 PickOffset();
};

// One strike from 40 units above after a delay D: three volts, a flash, a
// ball of lightning and, for D > 0, a ground glow that rises until the
// strike; "ef153" and "ef931" at the strike. Registered in pass 5; lives as
// long as its bounds quad (1 s after D). Reports the quad at twice its width
// once the quad has started.
class CThunderVolt : public CBoundsQuadEffect {
 public:
  CThunderVolt(const D3DXVECTOR3& position, uint8_t alternate_look, double delay, double start_time, float size);
  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  D3DXVECTOR3 position;
  float size;
  uint8_t alternate_look;
  double delay;
};

// Three running bolts sweeping `length` along the angle θ (from +z towards
// +x) in 0.02 length seconds; "ef153", "ef931". Pass 5; with the register
// flag it registers itself in pass order, else its caller holds it. Lives as
// long as its bounds quad, reported at twice its height.
class CLightningVolt : public CBoundsQuadEffect {
 public:
  CLightningVolt(const D3DXVECTOR3& start, float width, uint8_t register_flag, double start_time, float angle,
                 float length);
  bool Update(double step) override;

  uint8_t register_flag;
};

// A beam `beam_length` long hanging from the position to the side the facing
// points to, its texture scrolling, firing a ring flash and a ring band along
// its axis every 0.05 s for the first 90 % of its lifetime. Registered in
// pass 16; lives as long as its bounds quad (its lifetime), reported at twice
// its height. Draws per ring: the band's angle.
class CRailgun : public CBoundsQuadEffect {
 public:
  CRailgun(const D3DXVECTOR3& position, float size, uint8_t alternate_look, double lifetime, float facing,
           float beam_length);
  bool Update(double step) override;

  double lifetime;
  D3DXVECTOR3 position;
  float facing;
  float beam_length;
  float size;
  uint8_t alternate_look;
  uint8_t unused = 0;
};

}  // namespace efEffect

// A running bolt from `start` to `end` of size s, bending through their
// middle: half-width 0.2 s, automatic jag, 3 s segments (automatic below 1),
// 0.3 s of life with a tail of 0.7 s, pointed ends, drawn over everything,
// starting after `delay`. Null when it could not be made.
CLightningRun* SpawnRunningBolt(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float s, double delay,
                                const char* texture);

// A "circle_11" ring at q swelling to `size` by the square root over its
// lifetime, fading after 70 %, in pass 5 over everything. Whether it was made.
bool SpawnThunderRing(const D3DXVECTOR3& q, double lifetime, float size, uint32_t colour);

// The three thunder rains: the first `sounds` of "ef153", "ef931", "ef930",
// "ef803", then a CThunder of the row's bolt size and ring factor, 40 high.
enum class thunder_rain_t : uint8_t { small, medium, large };

struct thunder_rain_row_t {
  float bolt_size;
  float ring_factor;
  int32_t sounds;
};

inline constexpr variant_table_t<thunder_rain_row_t, 3> kThunderRains{{{
    {0.65f, 0.65f, 2},
    {0.9f, 0.95f, 3},
    {1.25f, 1.35f, 4},
}}};

efEffect::CThunder* SpawnThunderRainOf(thunder_rain_t rain, const D3DXVECTOR3& p);

template <thunder_rain_t Rain>
void SpawnThunderRainVariant(const D3DXVECTOR3& p) {
  SpawnThunderRainOf(Rain, p);
}
inline constexpr auto SpawnThunderSmall = SpawnThunderRainVariant<thunder_rain_t::small>;
inline constexpr auto SpawnThunderMedium = SpawnThunderRainVariant<thunder_rain_t::medium>;
inline constexpr auto SpawnThunderLarge = SpawnThunderRainVariant<thunder_rain_t::large>;

// "ef153" and a ball of lightning at p in the alternate look, 0.5 s, of
// radius 1.5 a + 5.5.
void SpawnThunderBallSized(const D3DXVECTOR3& p, float a);

// The four request volts (size s, delay from parameter 2, start from the
// request's time): plain and alternate just before the request's ground
// point, "at" and "hit" on the request position at two thirds of s; the hit
// first flashes a hit ball, shards and a hit circle with "ef933" and "ef931".
enum class thunder_volt_t : uint8_t { plain, alternate, at, hit };

struct thunder_volt_row_t {
  bool on_ground;  // (x, 0.3, z − 1) instead of the request position
  uint8_t alternate_look;
  float size_factor;
  bool hit_flash;
};

inline constexpr variant_table_t<thunder_volt_row_t, 4> kThunderVolts{{{
    {true, 0, 1.0f, false},
    {true, 1, 1.0f, false},
    {false, 0, 2.0f / 3.0f, false},
    {false, 0, 2.0f / 3.0f, true},
}}};

efEffect::CThunderVolt* SpawnThunderVoltOf(thunder_volt_t volt, const EffectRequest& request);

template <thunder_volt_t Volt>
efEffect::CThunderVolt* SpawnThunderVoltVariant(const EffectRequest& request) {
  return SpawnThunderVoltOf(Volt, request);
}
inline constexpr auto SpawnThunderVolt = SpawnThunderVoltVariant<thunder_volt_t::plain>;
inline constexpr auto SpawnThunderVoltAlt = SpawnThunderVoltVariant<thunder_volt_t::alternate>;
inline constexpr auto SpawnThunderVoltAt = SpawnThunderVoltVariant<thunder_volt_t::at>;
inline constexpr auto SpawnThunderVoltHit = SpawnThunderVoltVariant<thunder_volt_t::hit>;

// Sixteen volts of size 2a / 3 within 5a of p in one fixed pattern, each
// striking up to 1.2 s after D, then "ef930". The program-wide engine is
// seeded for the pattern and put back as it was afterwards.
void SpawnThunderVoltStorm(const D3DXVECTOR3& p, float a, double delay);

// A shine ball, a horizontal fan of six running bolts along the request's
// facing, and the sweep along the facing, parameter 2 long. The sweep.
efEffect::CLightningVolt* SpawnLightningStrike(const EffectRequest& request, uint8_t register_flag);

// Sounds, two shine balls and bursts of six running bolts along the facing
// every 0.2 s for 90 % of L (parameter 2; at least one burst, at most
// kRailgunBurstLimit), then the beam, 150 long. The alternate look when
// parameter 3 is not 0. The railgun.
inline constexpr int32_t kRailgunBurstLimit = 50;
efEffect::CRailgun* SpawnRailgun(const EffectRequest& request);
