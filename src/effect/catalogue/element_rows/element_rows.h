// Elemental rows: area spells of six kinds that strike a point, or a row of
// five or seven points along the world x axis through it, one pair after
// the other outward from the centre; and the triple flash of circles.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// The shots, each at p with size s after `delay`, with their own sounds.
// Fire: a fire of 0.8 s + 0.1 ("ef063", "ef064").
void SpawnFireShot(const D3DXVECTOR3& p, float s, double delay);
// Three pale bursts 0.09 s apart, each with "ef105".
void SpawnBallBurstShot(const D3DXVECTOR3& p, float s, double delay);
// A crystal group of 0.2 s + 0.1 (no sound of its own).
void SpawnIceShot(const D3DXVECTOR3& p, float s, double delay);
// A diamond thunder grid of size 2 with one ball ("ef153", "ef931").
void SpawnThunderShot(const D3DXVECTOR3& p, float s, double delay);
// A rock spike cross of 1.5 s + 3 ("ef060", "ef061").
void SpawnEarthShot(const D3DXVECTOR3& p, float s, double delay);
// A wind sonic of 1.1 s + 0.3 at 0.6 opacity ("ef933", "ef810").
void SpawnWindSonicShot(const D3DXVECTOR3& p, float s, double delay);

// Element kinds as battle data gives them; 4 (and any kind outside 0..6)
// spawns nothing.
enum class element_t : int32_t {
  fire = 0,
  ball_burst = 1,
  wind = 2,
  thunder = 3,
  none = 4,
  earth = 5,
  ice = 6
};
// The strengths, as the row's count: a single shot, five, seven.
enum class element_strength_t : int32_t { single = 1, five = 2, seven = 3 };

// The shot of `kind` at p with size s (0.9 s and 0.8 s for the pairs at g and
// 2 g, 0.7 s for the pair at 3 g, g = max(4, s)), the pairs 0.18 s apart, as
// far out as `count` (1 to 3) reaches; then the row sounds of `set` (1 to 7)
// for that count. Kind 4 returns at once, without sounds.
void SpawnElementRow(const D3DXVECTOR3& p, int32_t set, float s, int32_t kind, int32_t count);

// The eighteen factory spells: the kind at a strength with the kind's own
// sound set.
void SpawnElementSpell(element_t kind, element_strength_t strength, const D3DXVECTOR3& p, float s);

// Three white "circle_02" flashes 0.043 s apart, then three fainter
// "circle_11" ones from 0.104 s.
void SpawnTripleCircleFlash(const D3DXVECTOR3& p, float s);
