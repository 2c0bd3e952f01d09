// Upper hits: the effects of an upward (or downward) blow. A fountain of
// glowing particles leaves the point of impact, then over half a second a
// trail of small star bursts (CTwinkleBom) climbs or falls along an arc while
// rays of light shoot out for the first quarter second. The items all go to
// pass 5; the effects themselves draw nothing.
//
// CUpperHitEx and CUpperHitEx2 are one class shape, CUpperHit, over a plan
// (where the smoke, fountain, trail and rays go) and a colour set.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// Every item of an upper hit goes to this pass.
inline constexpr int32_t kUpperHitItemPass = 5;

// A star burst: two "explo_00" glows at once, then from 0.6 T on 20 "ball_02"
// sparks per tick of 0.15 T thrown within radius R; ends at 0.9 T.
class CTwinkleBom : public CTickEmitter {
 public:
  CTwinkleBom(const D3DXVECTOR3& position, uint32_t colour, float radius, double duration, float size);

  double duration;
  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  float radius;
  uint8_t started = 0;

  static constexpr int kSparksPerTick = 20;

 protected:
  // The first update's two glows; whether this update's ticks throw sparks.
  bool Prepare(double step) override;
  // 20 sparks, from 0.6 T on.
  void Emit(unsigned tick, double step) override;

 private:
  bool sparking_ = false;
};

// The colours of one upper hit: the impact ring, the fountain particles and
// rays (colour part only) and the star bursts.
struct upper_hit_colours_t {
  uint32_t ring;
  uint32_t fountain;
  uint32_t burst;
  uint32_t ray;
};

enum class upper_hit_colour_t { orange, violet, blue };
inline constexpr variant_table_t<upper_hit_colours_t, 3> kUpperHitColours{{{
    {0xC8C86432u, 0xC86432u, 0x80C84146u, 0xC84146u},  // orange
    {0xC8643296u, 0x643296u, 0x80964B96u, 0x964B96u},  // violet
    {0xC86464C8u, 0x6464C8u, 0x804641C8u, 0x4641C8u},  // blue
}}};

// Where one upper hit puts its parts, in units of its size s (f the facing
// value, σ +1 for a rising trail, −1 for a falling one).
struct upper_hit_plan_t {
  float ring_size;     // impact ring: s × this
  bool smoke;          // a smoke ring at the foot
  float smoke_over;    // at Py + s / this
  float smoke_radius;  // end radius s × this
  uint32_t smoke_colour;
  float fountain_over;  // particles start within s / this
  float unit_over;      // the fountain's unit h = s / this
  float fountain_side;  // sideways push s f × this
  float sigma;          // +1 up, −1 down
  float trail_side;     // burst x: Px + s f × this × b
  float trail_rise;     // burst y: Py + σ s × this × (√b or b)
  bool trail_root;      // √b (an arc) rather than b (a straight line)
  float burst_base;     // burst size g = s (base − shrink b)
  float burst_shrink;
  float ray_length;           // c = s × this
  float ray_angle;            // base rotation of the rays, radians, × f
  const char* const* sounds;  // null-terminated
};

// The shared body of both upper hits. Construction lays the impact ring, the
// smoke, the fountain and plays the sounds; each update lays one star burst
// per tick of 0.05 s, and while the first quarter second lasts one ray per
// tick of 0.01 s. The effect ends in the update whose trail parameter b
// reaches 1 (half a second in).
class CUpperHit : public CEffect {
 public:
  bool Update(double step) override;

  D3DXVECTOR3 position;
  float facing;
  float size;
  upper_hit_plan_t plan;
  upper_hit_colours_t colours;

 protected:
  CUpperHit(const D3DXVECTOR3& position, float facing, float size, const upper_hit_plan_t& plan,
            const upper_hit_colours_t& colours);
};

// An upper hit whose trail rises (u = 1) or falls (u = 0) and leans with the
// facing value f; orange (c = 1) or violet (c = 0).
class CUpperHitEx : public CUpperHit {
 public:
  CUpperHitEx(float facing, float size, const D3DXVECTOR3& position, uint8_t rising, uint8_t colour_flag);
  uint8_t rising;
  uint8_t colour_flag;
};

// The straight-up upper hit, twice as large; orange (c = 0) or blue (c = 1).
class CUpperHitEx2 : public CUpperHit {
 public:
  CUpperHitEx2(float size, const D3DXVECTOR3& position, uint8_t colour_flag);
  uint8_t colour_flag;
};

}  // namespace efEffect

// The factory's upper hits from the request's facing value, size and
// position: rising orange, falling orange, falling violet. Each returns the
// effect (null when it could not be made).
efEffect::CUpperHitEx* SpawnUpperHitExRise(const EffectRequest& request);
efEffect::CUpperHitEx* SpawnUpperHitExFall(const EffectRequest& request);
efEffect::CUpperHitEx* SpawnUpperHitExFallViolet(const EffectRequest& request);

// The hit decorations (rings, sparks, shards, flash) and a CUpperHitEx2.
void SpawnUpperHitEx2Orange(const D3DXVECTOR3& p, float size);
void SpawnUpperHitEx2Blue(const D3DXVECTOR3& p, float size);
