// Rising columns: stacks of flat turning rings climbing a column while motes
// float up inside it (one column, a denser one, or five small columns round
// a large one), and the purple spark fountain whose wind swirls keep turning
// for a given time.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

// Ten flat rings in pass 5, ring i at i tenths of `height`, half-size `size`,
// appearing 0.06 s apart from the bottom up, each turning by 0.4 rad.
void SpawnTurningRingColumn(const D3DXVECTOR3& position, const char* texture, float size, float height);

// One "ball_02" mote rising inside a column of `size` from a fifth of
// `height`, stretching to `width` × 4 width. Draws: lifetime (double), k,
// radius, angle, then (when taken) the rise.
void SpawnRisingMote(const D3DXVECTOR3& position, float size, float height, float width, double delay);

// One "s_ring0" column and ten motes 0.05 s apart.
void SpawnRingColumnMotes(const D3DXVECTOR3& position, float size);
// One "s_ring0" column and two motes per 0.05 s, twenty in all.
void SpawnRingColumnMotes2(const D3DXVECTOR3& position, float size);
// Five small "s_ring0" columns round a "circle_04" one, three motes per
// 0.05 s, thirty in all.
void SpawnRingColumnCircle(const D3DXVECTOR3& position, float size);

// Purple wind swirls 0.1 s apart for `duration` (none below 0.1 s), twenty
// purple sparks spraying up and falling back, and "ef600".
void SpawnPurpleFountain(const D3DXVECTOR3& position, float size, double duration);
