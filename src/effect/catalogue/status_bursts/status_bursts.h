// The bursts played when a condition is inflicted on a battle unit: a column
// of swirling wind, a ball of lightning, spider webs, dark two-armed spirals
// and coloured ground rings that spiral, shrink or bounce. Random values come
// from the program-wide engine (u a fresh fraction in [0, 1)).
#pragma once

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

namespace status_bursts {

// Easing curves of the ground rings, over the time fraction t.
// 1 until 0.2, falling linearly to 0 at 0.6.
float EaseHoldThenFall(double t);
// 0 until 0.65, rising linearly to 1 at the end.
float EaseLateRise65(double t);
// 0 until 0.3, rising linearly to 1 at the end.
float EaseLateRise30(double t);
// 0 until 0.2, a hop up and back down until 0.6, a quarter-sine rise to 1 at
// 0.8, then 1.
float EaseHopSettle(double t);

// A position channel: c = easing(elapsed / lifetime); base + (ρ sin φ, 0,
// ρ cos φ) with ρ = A.x c and φ = A.y + A.z c. B is not read. True.
bool TweenSpiral(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float* b);

// One "wind_00" swirl lying flat in pass 5 at `position`, randomly turned
// and mirrored, circling it four times a second at `orbit`, growing from
// `start_half` to `end_half` (t²) and turning once a second; invisible until
// its first update. Draws: the turn, then two mirror words. False when its
// manager refused it.
bool SpawnWindSwirl(const D3DXVECTOR3& position, float start_half, float end_half, float orbit,
                    float start_azimuth, double lifetime, double delay);

// The rotation that turns +y onto the camera's view direction; the identity
// without a camera or when no turn is found (a degenerate view vector).
D3DXMATRIX ViewFacingTurn();

}  // namespace status_bursts

// 120 swirls in two mirrored halves of a column `height` tall, bulging in
// the middle and winding twice around it, then three sounds, all `delay`
// seconds late.
void SpawnWindColumn(const D3DXVECTOR3& position, float size, float height, double delay);

// A spiral of black and violet smoke closing to `position` in the plane
// facing the camera, drawn over `duration` seconds (radius `radius`, turning
// `span`), then two poison clouds `duration` seconds late.
void SpawnDarkHelix(const D3DXVECTOR3& position, float size, float radius, float span, double duration);

// The factory's spawners (position, size).
void SpawnBatWindColumn(const D3DXVECTOR3& position, float size);
void SpawnBatThunderBall(const D3DXVECTOR3& position, float size);
// A fatal-hit burst, then the thunder ball.
void SpawnBatThunderBurst(const D3DXVECTOR3& position, float size);
void SpawnSpiderWebBurst(const D3DXVECTOR3& position, float size);
void SpawnWebTrap(const D3DXVECTOR3& position, float size);
void SpawnDarkHelixSmall(const D3DXVECTOR3& position, float size);
void SpawnDarkHelixLarge(const D3DXVECTOR3& position, float size);
void SpawnBatDarkPoison(const D3DXVECTOR3& position, float size);
void SpawnSpiralRings(const D3DXVECTOR3& position, float size);
void SpawnShrinkRings(const D3DXVECTOR3& position, float size);
void SpawnBounceRings(const D3DXVECTOR3& position, float size);
