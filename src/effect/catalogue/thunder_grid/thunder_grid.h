// Thunder grids: on every cell of a square or diamond-shaped grid, volts fall
// from 40 units above, a glow spreads on the ground and a ball of lightning
// sits at the cell. The four factory grids are rows of one spawner.
#pragma once

#include <cstdint>

#include "effect/recipes/variant_table.h"
#include "platform/d3dx9/d3dx9math.h"

// The largest grid size; larger sizes are taken as it.
inline constexpr int32_t kThunderGridMaxSize = 6;

// Cells (i, j), i and j from −(n − 1) to n − 1 (i outer), at p + (j c, 0, i c);
// with `diamond` only those with |i| + |j| < n. Per cell: 3 (diamond) or 2
// volts of width 0.8 s and 0.4 s, "thunder_04" for kind 0; a "circle_11" glow
// swelling to 5 s², fainter on larger grids, blue for kind 1 and orange for
// kind 0; and, unless `centre_ball_only` puts it on the centre cell alone, a
// ball of lightning of radius 5 b s². Everything starts after `delay`. A size
// n below 1 makes nothing; above 6 it is 6. Draws: the volts' and balls' own.
void SpawnThunderGrid(const D3DXVECTOR3& p, int32_t n, float s, uint8_t kind, bool diamond, float ball_factor,
                      float spacing, bool centre_ball_only, double delay);

// How many cells a grid of size n has.
int32_t ThunderGridCells(int32_t n, bool diamond);

// The factory grids: the grid at p (kind 1, ball factor 0.5, spacing 5), then
// the row's sounds.
enum class thunder_grid_t : uint8_t { light, heavy, two, four };

struct thunder_grid_sound_t {
  const char* name;  // null: none
  int32_t percent;
};

struct thunder_grid_row_t {
  thunder_grid_sound_t sounds[4];
};

inline constexpr variant_table_t<thunder_grid_row_t, 4> kThunderGrids{{{
    {{{"ef153", 100}, {"ef931", 100}, {"ef930b", 95}, {nullptr, 0}}},
    {{{"ef153", 100}, {"ef931", 100}, {"ef930", 100}, {"ef803", 100}}},
    {{{"ef153", 100}, {"ef931", 100}, {nullptr, 0}, {nullptr, 0}}},
    {{{"ef153", 100}, {"ef931", 100}, {"ef930b", 95}, {"ef803", 100}}},
}}};

void SpawnThunderGridOf(thunder_grid_t grid, const D3DXVECTOR3& p, int32_t n, float s, bool diamond);

template <thunder_grid_t Grid>
void SpawnThunderGridVariant(const D3DXVECTOR3& p, int32_t n, float s, bool diamond) {
  SpawnThunderGridOf(Grid, p, n, s, diamond);
}
inline constexpr auto SpawnThunderGridLight = SpawnThunderGridVariant<thunder_grid_t::light>;
inline constexpr auto SpawnThunderGridHeavy = SpawnThunderGridVariant<thunder_grid_t::heavy>;
inline void SpawnThunderGrid2(const D3DXVECTOR3& p) { SpawnThunderGridOf(thunder_grid_t::two, p, 2, 1.6f, true); }
inline void SpawnThunderGrid4(const D3DXVECTOR3& p) { SpawnThunderGridOf(thunder_grid_t::four, p, 4, 1.6f, true); }
