// Two heavy ground blows: the pillar blow (a red whirling blow with red
// streaks and orange flames shooting up around it) and the rock burst
// (stones thrown along an aim and up into the air, ground flashes facing the
// aim, a spark star and a thrust hit).
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// The opacity a in [0, 1] as an alpha byte: a × 255 rounded, clamped to
// 0..255 (a NaN gives 0).
uint32_t OpacityByte(float a);

// Orange ground flashes, a red whirling blow (0.9 s, size s / 3, ring size
// s), 40 "ball_03" streaks rising 6 s from a ring of radius s / 2 … s and
// 40 "effect06" flames rising from a ring of radius 0.7 s … 1.4 s, then the
// whirl's sounds, "ef931" and "ef077". Draws per streak: the distance, the
// angle, then (when taken) the delay; per flame: the lifetime, the width,
// the length, the distance, the angle, the opacity, then (when taken) the
// rise and the delay.
void SpawnRotateBlowPillars(const D3DXVECTOR3& position, float s);

// Aim D = (sin angle, 0, cos angle) (an angle that is not a finite number
// aims along +z). 12 "stone_01" thrown along D from a ring of radius 0.6 s
// around the aim axis, 12 thrown up in a fan in the x-y plane, ground
// flashes facing D, a white spark star of size s, a thrust hit along D of
// size 0.5 s and nine sounds. Draws per thrown stone: the size, the
// lifetime, the ring angle, the rotation, then (when taken) the reach and
// the delay; per upward stone: the size, the lifetime, the rotation, then
// (when taken) the reach, the fan angle and the delay.
void SpawnRockBurst(const D3DXVECTOR3& position, float s, float angle);
