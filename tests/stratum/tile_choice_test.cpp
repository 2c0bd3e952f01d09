// The tile a cell gets from the shape around it: room floor, the passage
// pieces and their letters, the walls by their open sides, and the walls
// beside passage mouths while the folder has passage pieces.
#include "stratum/scene/tile_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/floor_art.h"

namespace {

using plovik::stratum::tile_choice_t;

// One neighbourhood and the choice expected for it. The first row is north and the first column
// west; the cell under test is the middle character. '#' is a wall, '.' a passage and a digit a
// room cell.
struct case_t {
  const char* what;
  // The cell and its eight neighbours, drawn as in floor_art.h.
  std::string_view rows[3];
  // Affects walls as well as passages: a wall with only a passage to its north becomes tile 14
  // with the set and tile 8, as for any open north side, without it.
  bool passage_set;
  // When false, a straight north-south passage falls back from piece 2 to piece 5.
  bool straight_pieces;
  tile_choice_t expected;
};

// The letter only fills the field here, since the test compares letters for pieces alone.
constexpr tile_choice_t tile(int32_t kind) { return {tile_choice_t::tile, kind, 'a'}; }
constexpr tile_choice_t piece(int32_t number, char letter) { return {tile_choice_t::piece, number, letter}; }

// The table fixes these rules. Straight pieces are 1 for east-west and 2 for north-south: 'a' has
// like ends, 'b' a room at the west or north end, 'c' the reverse. In piece 4 the letter names the
// closed side: a east, b west, c north, d south. A wall's corners count only while its four sides
// are closed, and south-east wins over north-west. At a mouth, a wall with rooms to the west and
// south-west and a passage to the south gets tile 6; without the set both sides count as open and
// it gets 11.
const case_t kCases[] = {
    {"room cell", {"###", "#1#", "###"}, true, true, tile(5)},
    {"passage without a passage set", {"#.#", "#.#", "#.#"}, false, true, tile(5)},
    {"passage N-S between passages", {"#.#", "#.#", "#.#"}, true, true, piece(2, 'a')},
    {"passage N-S between rooms", {"#1#", "#.#", "#2#"}, true, true, piece(2, 'a')},
    {"passage N room, S passage", {"#1#", "#.#", "#.#"}, true, true, piece(2, 'b')},
    {"passage N passage, S room", {"#.#", "#.#", "#1#"}, true, true, piece(2, 'c')},
    {"passage E-W between rooms", {"###", "1.2", "###"}, true, true, piece(1, 'a')},
    {"passage E passage, W room", {"###", "1..", "###"}, true, true, piece(1, 'b')},
    {"passage E room, W passage", {"###", "..1", "###"}, true, true, piece(1, 'c')},
    {"passage open all but W", {"#.#", "#..", "#.#"}, true, true, piece(4, 'b')},
    {"passage open all but S", {"#.#", "...", "###"}, true, true, piece(4, 'd')},
    {"passage open all but E", {"#.#", "..#", "#.#"}, true, true, piece(4, 'a')},
    {"passage open all but N", {"###", "...", "#.#"}, true, true, piece(4, 'c')},
    {"passage bend N and E", {"#.#", "#..", "###"}, true, true, piece(3, 'c')},
    {"passage bend N and W", {"#.#", "..#", "###"}, true, true, piece(3, 'd')},
    {"passage bend S and W", {"###", "..#", "#.#"}, true, true, piece(3, 'b')},
    {"passage bend E and S", {"###", "#..", "#.#"}, true, true, piece(3, 'a')},
    {"passage crossing", {"#.#", "...", "#.#"}, true, true, piece(5, 'a')},
    {"passage dead end", {"###", "#.#", "#.#"}, true, true, piece(5, 'a')},
    {"passage without straight pieces", {"#.#", "#.#", "#.#"}, true, false, piece(5, 'a')},
    {"wall, nothing open", {"###", "###", "###"}, false, false, tile(14)},
    {"wall, SE open only", {"###", "###", "##1"}, false, false, tile(1)},
    {"wall, SW open only", {"###", "###", "1##"}, false, false, tile(3)},
    {"wall, NE open only", {"##1", "###", "###"}, false, false, tile(7)},
    {"wall, NW open only", {"1##", "###", "###"}, false, false, tile(9)},
    {"wall, SE before NW", {"1##", "###", "##1"}, false, false, tile(1)},
    {"wall, W open", {"1##", "1##", "1##"}, false, false, tile(6)},
    {"wall, E open", {"##1", "##1", "##1"}, false, false, tile(4)},
    {"wall, N open", {"111", "###", "###"}, false, false, tile(8)},
    {"wall, S open", {"###", "###", "111"}, false, false, tile(2)},
    {"wall, S and W open", {"###", "1##", "11#"}, false, false, tile(11)},
    {"wall, E and S open", {"###", "##1", "#11"}, false, false, tile(10)},
    {"wall, N and W open", {"11#", "1##", "###"}, false, false, tile(13)},
    {"wall, N and E open", {"#11", "##1", "###"}, false, false, tile(12)},
    {"wall, N and S open", {"111", "###", "111"}, false, false, tile(14)},
    {"wall, three sides open", {"111", "1##", "111"}, false, false, tile(14)},
    // Beside a passage, with the passage set present, only a passage mouth
    // next to an open side gives a side wall; the plain rules would differ.
    {"wall W of a mouth going S", {"###", "1##", "1.#"}, true, true, tile(6)},
    {"wall W of a mouth, no passage set", {"###", "1##", "1.#"}, false, false, tile(11)},
    {"wall E of a mouth going N", {"#.1", "##1", "###"}, true, true, tile(4)},
    {"wall N of a mouth going E", {"###", "##.", "#11"}, true, true, tile(2)},
    {"wall S of a mouth going W", {"11#", ".##", "###"}, true, true, tile(8)},
    {"wall beside a passage only", {"#.#", "###", "###"}, true, true, tile(14)},
    {"wall beside a passage, no passage set", {"#.#", "###", "###"}, false, false, tile(8)},
    {"wall beside a passage, corner also passage", {"###", "1##", "..#"}, true, true, tile(14)},
};

TEST(TileChoiceTest, EachShapeGetsItsTile) {
  // The checks in the loop are EXPECTs, so one wrong shape does not hide the others, and each
  // failure carries the name of its case.
  for (const case_t& c : kCases) {
    // The neighbourhood in the middle of a 7 x 7 floor of walls.
    std::vector<std::string> rows(7, "#######");
    // The drawing covers columns and rows 2 to 4, which puts its middle at (3, 3), the cell asked
    // for below. Each drawn row must be exactly three characters long, or the replaced row would
    // no longer be 7 wide.
    for (int r = 0; r < 3; ++r) rows[static_cast<size_t>(2 + r)].replace(2, 3, c.rows[r]);
    // The views point into the strings of rows, so rows must stay alive and unchanged while they
    // are in use.
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    const floor_art::floor_art_t art = floor_art::parse_floor(views);
    const plovik::stratum::cell_grid_t grid{art.cells, art.width, art.height};
    const tile_choice_t got = plovik::stratum::choose_tile(grid, 3, 3, c.passage_set, c.straight_pieces);
    EXPECT_EQ(got.family, c.expected.family) << c.what;
    EXPECT_EQ(got.number, c.expected.number) << c.what;
    // A tile's letter is left unchecked because the table states one only for pieces.
    if (got.family == tile_choice_t::piece) {
      EXPECT_EQ(got.letter, c.expected.letter) << c.what;
    }
  }
}

}  // namespace
