#include "stratum/scene/tile_choice.h"

namespace plovik::stratum {
namespace {

enum dir_t { N, E, S, W, NE, NW, SE, SW, kDirs };
constexpr int kStep[kDirs][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

// The neighbourhood of a cell: open (O) and passage (P) per direction.
struct around_t {
  bool open[kDirs];
  bool passage[kDirs];
  bool room(int d) const { return open[d] && !passage[d]; }
  // The four orthogonal open sides as bits N 1, E 2, S 4, W 8.
  int sides() const { return (open[N] ? 1 : 0) | (open[E] ? 2 : 0) | (open[S] ? 4 : 0) | (open[W] ? 8 : 0); }
};

around_t look_around(const cell_grid_t& grid, int x, int y) {
  around_t a{};
  for (int d = 0; d < kDirs; ++d) {
    const cell_t& c = grid.at(x + kStep[d][0], y + kStep[d][1]);
    a.open[d] = is_passable(c);
    a.passage[d] = is_passage(c);
  }
  return a;
}

constexpr int kN = 1, kE = 2, kS = 4, kW = 8;

tile_choice_t piece(int32_t number, char letter) { return {tile_choice_t::piece, number, letter}; }
tile_choice_t tile(int32_t kind) { return {tile_choice_t::tile, kind, 'a'}; }

// Two open neighbours on one axis: "a" when both are passages or both rooms,
// else `first_room` when the first is the room, `first_passage` otherwise.
char straight_letter(const around_t& a, int first, int second, char first_room, char first_passage) {
  if (a.passage[first] == a.passage[second]) return 'a';
  return a.room(first) ? first_room : first_passage;
}

tile_choice_t passage_piece(const around_t& a, bool straight_pieces) {
  if (!straight_pieces) return piece(5, 'a');
  switch (a.sides()) {
    case kN | kS:
      return piece(2, straight_letter(a, N, S, 'b', 'c'));
    case kE | kW:
      return piece(1, straight_letter(a, E, W, 'c', 'b'));
    case kN | kE | kS:
      return piece(4, 'b');
    case kN | kE | kW:
      return piece(4, 'd');
    case kN | kS | kW:
      return piece(4, 'a');
    case kE | kS | kW:
      return piece(4, 'c');
    case kN | kE:
      return piece(3, 'c');
    case kN | kW:
      return piece(3, 'd');
    case kS | kW:
      return piece(3, 'b');
    case kE | kS:
      return piece(3, 'a');
    default:
      return piece(5, 'a');
  }
}

// A wall beside an open side `side` whose corner toward `across` opens into
// a passage mouth: O(across), O(corner), P(across), not P(corner).
bool mouth(const around_t& a, int across, int corner) {
  return a.open[across] && a.open[corner] && a.passage[across] && !a.passage[corner];
}

int32_t wall_beside_passage(const around_t& a) {
  if (a.open[W] && (mouth(a, S, SW) || mouth(a, N, NW))) return 6;
  if (a.open[E] && (mouth(a, S, SE) || mouth(a, N, NE))) return 4;
  if (a.open[N] && (mouth(a, E, NE) || mouth(a, W, NW))) return 8;
  if (a.open[S] && (mouth(a, E, SE) || mouth(a, W, SW))) return 2;
  return 14;
}

int32_t wall(const around_t& a) {
  switch (a.sides()) {
    case 0:
      if (a.open[SE]) return 1;
      if (a.open[SW]) return 3;
      if (a.open[NE]) return 7;
      if (a.open[NW]) return 9;
      return 14;
    case kW:
      return 6;
    case kE:
      return 4;
    case kN:
      return 8;
    case kS:
      return 2;
    case kS | kW:
      return 11;
    case kE | kS:
      return 10;
    case kN | kW:
      return 13;
    case kN | kE:
      return 12;
    default:
      return 14;
  }
}

}  // namespace

tile_choice_t choose_tile(const cell_grid_t& grid, int x, int y, bool passage_set, bool straight_pieces) {
  const cell_t& cell = grid.at(x, y);
  const bool passage = is_passage(cell);
  if (is_passable(cell) && (!passage_set || !passage)) return tile(5);
  const around_t a = look_around(grid, x, y);
  if (passage && passage_set) return passage_piece(a, straight_pieces);
  if (passage_set) {
    bool near_passage = passage;
    for (int d = 0; d < kDirs; ++d) near_passage = near_passage || a.passage[d];
    if (near_passage) return tile(wall_beside_passage(a));
  }
  return tile(wall(a));
}

}  // namespace plovik::stratum
