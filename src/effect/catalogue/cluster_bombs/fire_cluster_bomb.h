// The cluster fire bomb: a chant circle and a ring that tightens and turns
// orange, then 33 burning fuses over two rings and the centre; each fuse
// sparks, flashes and launches a meteor that arcs up and crashes back with
// flames, a shock ring and an explosion (the centre's, raised, only falls).
#pragma once

#include <cstdint>

#include "effect/catalogue/cluster_bombs/cluster_bomb.h"
#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

extern const cluster_bomb_row_t kFireClusterBomb;

namespace efEffect {

// Its fuses: the outer ring's are loud, the inner ring's quiet, then one
// raised fuse of 0.8 T and three times the size at the centre.
class CTessilBomb : public CClusterBomb {
 public:
  CTessilBomb(const D3DXVECTOR3& position, float size, double time);

 protected:
  void LightFuse(const D3DXVECTOR3& at, bool outer) override;
  void Finale() override;
};

// A fuse in 0xC8C85032 sparks (none when raised); a "ball_03" flash on the
// ground 0.5 s before its time, then "ball_05" embers and a meteor of 0.7
// times its size falling 1 s from 30 high, and it ends.
class CTessilBombFire : public CClusterFuse {
 public:
  static constexpr uint32_t kColour = 0xC8C85032u;
  static constexpr double kFlashLead = 0.5;

  CTessilBombFire(const D3DXVECTOR3& position, bool raised, bool loud, double fuse_time, float size);

  uint8_t raised;
  uint8_t loud;

 protected:
  bool Burn(double step) override;
};

// One meteor: registered in pass 5, where it draws its trail ("beam_00",
// the head glow riding on it). Not raised, it arcs up |sin(π f)| × height and
// back over the fall time with flame streaks on the way down; raised, it
// shows only the fall from the top. At the fall time the impact (a shock
// ring and an explode, or two flashes and an explosion when raised). It adds
// trail points until fall time + 0.6 s and lives on until the trail has
// faded (without a trail it ends then).
class CTessilBombMeteo : public CTrailOwner {
 public:
  static constexpr double kAfterTime = 0.6;
  static constexpr double kPointInterval = 1.0 / 60.0;
  static constexpr double kStreakInterval = 0.01;

  CTessilBombMeteo(const D3DXVECTOR3& position, bool raised, bool loud, double fall_time, float size,
                   float height);

  bool Update(double step) override;
  bool Draw() override { return DrawTrails(); }

  // The head's point at elapsed time t.
  D3DXVECTOR3 HeadAt(double t) const;

  double fall_time;
  double after_time = kAfterTime;
  D3DXVECTOR3 position;
  float size;
  float height;
  uint8_t raised;
  uint8_t loud;

 private:
  void Impact() const;
  void Fly(double step);

  bool landed_ = false;
};

}  // namespace efEffect

// The bomb at p: the aria, then a CTessilBomb of size 17 and 3 s.
void SpawnTessilBomb(const D3DXVECTOR3& p);
