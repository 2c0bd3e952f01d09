// Three one-shot area spells: two magic circles turning opposite ways with
// their dark copies and a flash; a column of spinning wind rings wound with
// a double helix of twinkling crosses; and a magic circle turning from red
// to green under a five-spoked star and a ring of uppercuts.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// Four circles at P (two "magic_01" turning one way, two "magic_02" the
// other, each over a dark copy in the premultiplied pass) that swell to
// twice `size` and make two turns by 60 % of their 2 s, then a flash at
// 1.2 s.
void SpawnMagicCircleSpin(const D3DXVECTOR3& p, float size);

// A hundred pairs of flat "wind_00" rings climbing 12 units over 1.29 s,
// thirty strands of fifty twinkling crosses wound in a double helix about
// them (on a 1.5-times clock) and two white cure sparkles. Draws per ring
// level: the width; per ring: its rotation, then (when taken) the spin rate
// and the sign word. Per strand: the base angle and radius; per cross: the
// side, lifetime, half size and rotation, then (when taken) the fall, the
// turn's sign word and size, and the twinkle word.
void SpawnWindPillar(const D3DXVECTOR3& p, float size);

// The uppercut star's radius at size s.
constexpr float UppercutStarRadius(float size) { return 16.0f * size; }
// Its ring's points: j = 0 … 50 round the circle, the last on the first.
constexpr int32_t kUppercutStarRingPoints = 51;

// A "magic_00" circle of radius 16 × size turning from red to green over
// 2.5 s; fifty-five uppercuts along five spokes from the centre out (0.5 s
// from first to last, red turning yellowish) and two rings of 51 uppercuts
// on opposite sides of the circle 0.04 s apart (red to green), all without
// their own sounds; no draws of its own.
void SpawnUppercutStar(const D3DXVECTOR3& p, float size);

// The colour byte of a fraction: 255 from 1 up, 0 from 0 down, else the
// integer part of v × 255 + 0.5.
uint32_t UppercutStarByte(float v);
