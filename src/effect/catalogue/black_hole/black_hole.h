// The black hole: a ball of lightning, a purple glow ring and two white
// rings swelling over the effect's lifetime; and the kind-coloured dome and
// camera-facing circle of glowing balls with blinking rings.
#pragma once

#include <cstdint>

#include "effect/recipes/kind_table.h"
#include "effect/shapes/held_item.h"
#include "effect/shapes/milestone_clock.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// Registered in pass 5; lives as long as its bounds quad (the lifetime),
// which swells from nothing to the size (EaseRoot16). The rings and the ball
// are made once, in the update that takes the elapsed time across 0.01 s.
class CBlackHole : public CBoundsQuadEffect {
 public:
  static constexpr double kRingsAt = 0.01;

  CBlackHole(const D3DXVECTOR3& position, double start_time, float size, double lifetime);
  bool Update(double step) override;

  double lifetime;
  D3DXVECTOR3 position;
  float size;

 private:
  // The lightning ball, the glow ring (pass 5) and two white rings (pass 6).
  void MakeRings();

  milestone_clock_t clock_;
  // Once made they are never made again, however the steps round.
  bool rings_made_ = false;
};

}  // namespace efEffect

// Plays the black hole's sounds, then a black hole at the request's
// position, start time and size living the second parameter's seconds.
// The effect (registered), or null.
efEffect::CBlackHole* SpawnBlackHole(const EffectRequest& request);

// The colours of the domes and facing rings by colour kind.
struct dome_kind_colour_t {
  uint32_t dome;
  uint32_t ring;
};

inline constexpr kind_table_t<dome_kind_colour_t, 7> kDomeKindColours{{{
                                                                           {0xE6C83232u, 0xE6C83232u},
                                                                           {0xFF3232C8u, 0xFF3232C8u},
                                                                           {0xA064F064u, 0xA064F064u},
                                                                           {0xA0969632u, 0xA0969632u},
                                                                           {0xF0643296u, 0xF0643296u},
                                                                           {0xB4C86432u, 0xB4C86432u},
                                                                           {0xA0FFFFFFu, 0xFF3232C8u},
                                                                       }},
                                                                      {0xA0FFFFFFu, 0xA06464C8u}};

// 180 "ball_02" balls sweeping over a dome of radius a at p in 0.4 s (30
// latitudes, 6 longitudes, all ending 1.6 s after the call), then three
// blinking "circle_11" rings after 0.4 s and four sounds. The rings blink
// through EaseFlicker, so they draw only while they are shown; the spawn
// itself draws nothing.
void SpawnDomeKind(const D3DXVECTOR3& p, int32_t kind, float a);
// 60 "ball_02" balls on a circle of radius a at p facing the viewer (0.6 s)
// and three blinking "circle_11" rings; no draw at the spawn.
void SpawnFacingRingKind(const D3DXVECTOR3& p, int32_t kind, float a);
