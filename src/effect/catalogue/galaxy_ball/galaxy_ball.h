// The galaxy ball: sparks gather twelve units above the target, a spinning
// galaxy of discs grows there throwing bolts about itself, then sixteen
// strikes fall from it onto two rings on the ground. Also the pieces the
// energy ball shares with it: the galaxy disc set and the gathering spark.
#pragma once

#include <array>
#include <cstdint>

#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

// The colours of the four galaxy discs, k = 0 (the dark backing disc) to 3.
using galaxy_disc_colours_t = std::array<uint32_t, 4>;

// How one set of galaxy discs grows and fades.
struct galaxy_disc_set_t {
  double lifetime;
  float size;           // disc k reaches half size f_k × size
  float grow_fraction;  // ... at this fraction of its life, then holds
  float fall_start;     // opacity falls from this fraction of the life
};

// Four discs at `at`: disc 0 "circle_02" in pass 2, discs 1 to 3 "galaxy01"
// in pass 5, each turned k × 45° and growing from nothing to f_k × size
// (f = 1, 0.8, 1, 1.2); discs 1 to 3 spin t_k × 2 turns more over their life
// (t = 1, −0.8, 0.6). Drawn over everything; `age` is their elapsed time at
// the start. No draws.
void SpawnGalaxyDiscs(const D3DXVECTOR3& at, const galaxy_disc_colours_t& colours, const galaxy_disc_set_t& set,
                      double age);

// A "ball_05" spark that flies into `target` over its life, t²-eased, from
// (r × spread + base) × scale away in a random direction, half size
// (r × 0.3 + 0.3) × scale; its opacity rises over the first fifth and falls
// over the last 2 %. Draws the distance, the two angles and the size (always,
// as they place the item). The chain, for further statements.
item_builder_t<CBillboard> GatherSpark(const D3DXVECTOR3& target, float scale, float base, float spread,
                                       uint32_t colour, double lifetime, int32_t pass);

// The variant flag: 1 blue, 0 gold.
struct galaxy_variant_row_t {
  uint32_t spark;
  uint32_t glow;  // the core's colour c
  uint32_t ring_first;
  uint32_t ring_second;
  galaxy_disc_colours_t discs;
};

inline constexpr variant_table_t<galaxy_variant_row_t, 2> kGalaxyVariants{{{
    {0xB4C8B450u, 0xA0969632u, 0xC8DC644Bu, 0xC8964B4Bu, {0xC8000000u, 0xB4FFD700u, 0xA0C86432u, 0x8C969632u}},
    {0xB46450DCu, 0xF06464C8u, 0xC84B4BDCu, 0xC8644B96u, {0xC8000000u, 0xB46464C8u, 0xB4643296u, 0xB43232C8u}},
}}};

// The row of a flag: any flag but 0 is the blue variant.
inline const galaxy_variant_row_t& GalaxyVariant(uint8_t flag) { return kGalaxyVariants.rows[flag != 0 ? 1 : 0]; }

namespace efEffect {

// The turning galaxy: registered in pass 16. In the update that takes its
// time across 0.01 s it lays its four discs, once (lifetime T, aged by its own
// elapsed time); until fall start × T − 0.2 it throws three bolts about the
// centre at every tick of an interval that shortens from 0.3 s to 0.15 s as
// it grows, the bolts reaching further the more it has grown. Ends on the
// first update with elapsed ≥ T. Draws per bolt: two angles, then (when the
// bolt was made) its jag and segment count.
class CGalaxyBall : public CMilestoneEffect {
 public:
  static constexpr double kDiscTime = 0.01;

  CGalaxyBall(const D3DXVECTOR3& centre, float fall_start, uint8_t variant, double duration, float size,
              float grow_fraction);

  // How far it has grown at elapsed time e: e / (grow fraction × T) up to 1
  // (1 when it has no time to grow).
  float Growth(double e) const;

  double duration;
  D3DXVECTOR3 centre;
  float size;
  float grow_fraction;
  float fall_start;
  uint8_t variant;
  bool discs_laid = false;

 protected:
  bool Run(double step) override;

 private:
  void ThrowBolts(float q);
};

}  // namespace efEffect

// A bolt of the galaxy from `from` through `middle` to `to`: half-width
// `width`, built at once with jag (r × 0.4000001 + 1.8) × `jag_scale` and
// 4 + (u mod 4) segments (u a random_int), pointed ends, `lifetime`, starting
// after `delay`; "thunder_04" for the gold variant, the bolt's own picture
// for the blue. The jag and segment count are drawn only when it was made.
void SpawnGalaxyBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& middle, const D3DXVECTOR3& to, float width,
                     float jag_scale, double lifetime, double delay, uint8_t variant);

// The whole spell at P of size s, lasting T (the ball's own life; its
// strikes land from 100 T / 150 + 0.7 T / 3 on): the gathering sparks, the
// core glow, the ball, rings and gathering lights, sixteen strikes with
// flashes and balls of lightning, and the sounds.
void SpawnGalaxyBall(const D3DXVECTOR3& p, float s, uint8_t variant, double duration);
