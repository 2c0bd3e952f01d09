// The trail owner: an effect that owns one or more CEffectBeam trails and a
// head item. Each trail is kept and taken out of the effect table as soon as
// it is made; the owner advances, draws and deletes it.
#pragma once

#include <array>
#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CEffectBeam;

// How a trail is made and looks.
struct TrailRecipe {
  uint32_t colour;
  uint8_t fade_mode;
  double point_lifetime;
  float half_width;
  float scroll_speed;
  const char* texture;  // none when null
  float ua, ub;         // the texture's u range across the ribbon
  uint8_t depth_test;
};

// The two glows that ride on a trail's newest point: "shine_00", then
// "ball_02", each at `at` with half-size `size`, the colour, the lifetime,
// pass 5, envelope (0.1, 0.8) and no depth test.
void AttachTrailGlows(CEffectBeam& trail, const D3DXVECTOR3& at, float size, uint32_t colour,
                      double lifetime);

// The glowing head of a homing beam, riding on the trail's newest point: the
// "par01" cell (0, 0.5)-(0.5, 1) at `at` with half-size `size`, the colour,
// pass 5, living until it is faded out (FadeTrailHead). Null when it cannot
// be made.
CBillboard* AttachTrailHead(CEffectBeam& trail, const D3DXVECTOR3& at, float size, uint32_t colour,
                            bool depth_test);
// The head ends `fade` seconds after `now` (its lifetime), its opacity
// falling linearly over them.
void FadeTrailHead(CBillboard& head, double now, double fade);

// A homing ribbon with a glowing head: a "beam_00" trail in `colour` (fade
// mode 0, half-width 1.6 × width, scroll 1, u from 0 to 0.25, depth tested)
// whose points live `point_life`, and AttachTrailHead's head of half-size
// 6 × width in `head_colour`.
struct HomingTrailRecipe {
  uint32_t colour;
  uint32_t head_colour;
  double point_life;
  float width;
  bool head_depth_test;
};

class CTrailOwner : public CEffect {
 public:
  static constexpr int32_t kMaxTrails = 4;

  explicit CTrailOwner(int32_t pass, double start_time = 0.0);
  // Deletes the trails (with their glows) and the head.
  ~CTrailOwner() override;

  // Every trail asked for, in order; a place is null when its trail could
  // not be made.
  std::array<CEffectBeam*, kMaxTrails> trails{};
  int32_t trail_count = 0;
  // A held item the owner draws itself (DrawHead); owned, may be null.
  CBillboard* head = nullptr;

 protected:
  // Makes a trail to the recipe and takes it out of the table (its keep flag
  // set). Null when it cannot be made or kMaxTrails are made; a failed trail
  // still takes its place, so that AdvanceTrails ends the owner.
  CEffectBeam* AddTrail(const TrailRecipe& recipe);
  // Makes the homing ribbon of the recipe with its first point at `at` and
  // its head (null when the head cannot be made) in `head`. False when the
  // ribbon cannot be made: it then takes no place, so that a later step may
  // try again.
  bool AddHomingTrail(const HomingTrailRecipe& recipe, const D3DXVECTOR3& at, CBillboard*& head);
  // Advances every trail that has not finished (its elapsed time grows by the
  // step, then its update). False when a trail is missing or, with trails,
  // when all of them have finished.
  bool AdvanceTrails(double step);
  // Draws every trail that has not finished; false when one is missing.
  bool DrawTrails();
  // Hands every trail that has not finished back to the table, where it goes
  // on by itself after the owner has ended (appended, so that it waits for
  // the next frame, and started, so that no step is lost); finished trails
  // are deleted. The owner keeps no trail afterwards.
  void ReleaseTrails();
  // Moves the head to `at` and draws it alone, without depth test outside
  // pass 0.
  void DrawHead(const D3DXVECTOR3& at);
};
