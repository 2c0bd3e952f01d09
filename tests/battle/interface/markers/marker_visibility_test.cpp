// One marker's visibility: by kind and mask, by being marked and what hides
// the figure, the remembered sighting and the freeze; kinds and their mask
// bits; holds; the floor cell and region.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/actor/marker.h"
#include "battle/interface/markers/markers_fixture.h"
#include "support/floor_art.h"

namespace markers_test {
namespace {

using plovik::Interface::marker_mask_bit;

// A result of -1 means that no mask bit can show the kind. Kinds 7 to 12 share bit 1, and 5 and 6
// share bit 6, so those cannot be switched separately.
TEST(MarkerMaskBit, EachKindAnswersToItsBit) {
  // kind -> bit; 0, 13 and anything outside 1..12 answer to none.
  const std::vector<std::pair<int32_t, int32_t>> table = {
      {-1, -1}, {0, -1}, {1, 2}, {2, 5},  {3, 4},  {4, 3},  {5, 6},   {6, 6},
      {7, 1},   {8, 1},  {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, -1}, {14, -1}};
  for (const auto& [kind, bit] : table) EXPECT_EQ(marker_mask_bit(kind), bit) << "kind " << kind;
}

// One row of input and expected outcome. The mask holds bits, not kinds: kind 1 answers to bit 2,
// so its row uses 0x04.
struct visibility_case_t {
  std::string name;
  int32_t kind;
  uint32_t mask;
  bool marked;
  bool hidden;  // a live hold on the marker
  bool freeze;
  bool visible;
  bool revealed;  // and in the screen's revealed set
};

class MarkerVisibility : public MarkersFixture {};

TEST_F(MarkerVisibility, FollowsKindMaskMarkAndHolds) {
  // Being marked shows a marker even with an empty mask, unless a hold or the freeze prevents it;
  // then the mask alone decides. Marked kind 2 with mask 0 is therefore seen, the same marker
  // frozen is not, and mask 0x20, its bit 5, brings it back.
  const std::vector<visibility_case_t> cases = {
      {"kind 1, its bit", 1, 0x04, false, false, false, true, false},
      {"kind 1, another bit", 1, 0x02, false, false, false, false, false},
      {"kind 1, no mask", 1, 0, false, false, false, false, false},
      {"kind 4, bit 3", 4, 0x08, false, false, false, true, false},
      {"kind 10, bit 1", 10, 0x02, false, false, false, true, false},
      {"kind 0 is never seen", 0, 0xFFFFFFFF, true, false, false, false, false},
      {"kind 14 has no bit", 14, 0xFFFFFFFF, false, false, false, false, false},
      {"the player is always seen", 13, 0, false, false, false, true, true},
      {"marked, hidden: kind 3 by bit 4", 3, 0x10, true, true, false, true, false},
      {"marked, hidden: kind 3 without bit 4", 3, 0x04, true, true, false, false, false},
      {"marked, nothing hides: kind 2 revealed", 2, 0, true, false, false, true, true},
      {"marked, nothing hides: kind 6 revealed", 6, 0, true, false, false, true, true},
      {"marked kind 8 is seen, not remembered", 8, 0, true, false, false, true, false},
      {"frozen: marked kind 2 follows the mask", 2, 0, true, false, true, false, false},
      {"frozen: marked kind 2 by bit 5", 2, 0x20, true, false, true, true, false},
  };
  for (const visibility_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const unit_id_t unit = 7;
    // The cases share one screen, so the revealed set, the mask and the freeze are set anew for
    // each; a sighting left from an earlier case would spoil the last check.
    body().revealed.clear();
    body().marker_mask = c.mask;
    plovik::Interface::marker_freeze = c.freeze ? 1 : 0;
    marker_t marker;
    marker.init(unit, c.kind, false);
    marker.marked = c.marked;
    const auto hold = std::make_shared<int>(0);
    // Adding a hold works out the visibility by itself, which is why the other branch alone has to
    // ask for the update.
    if (c.hidden)
      marker.add_hold(body(), hold);
    else
      marker.update_visibility(body());
    EXPECT_EQ(marker.visible, c.visible);
    EXPECT_EQ(marker.revealed, c.revealed);
    // The player's marker is revealed of itself; it never joins the set.
    EXPECT_EQ(body().revealed.contains(unit), c.revealed && c.kind != 13);
  }
}

TEST_F(MarkerVisibility, MarkedKind2IsSeenOnceItsHideDiesAndStaysSeen) {
  figure(2, 2);
  auto hide = std::make_shared<int>(0);
  // The hold comes before the marking. In the other order the marker would be seen and remembered
  // at once, and there would be nothing left to hide.
  marker_of(2).add_hold(body(), hide);
  body().mark_units({2});
  EXPECT_FALSE(marker_of(2).visible);

  // The death of a hold changes nothing by itself; the next update notices it.
  hide.reset();
  body().update_markers();
  EXPECT_TRUE(marker_of(2).visible);
  EXPECT_TRUE(marker_of(2).revealed);
  EXPECT_EQ(revealed(), unit_set_t{2});

  // Out of sight and hidden again: remembered all the same.
  auto again = std::make_shared<int>(0);
  marker_of(2).add_hold(body(), again);
  // Nobody is marked any more and a new hold is alive, so just the remembered sighting can still
  // show the marker.
  body().mark_units({});
  EXPECT_TRUE(marker_of(2).visible);
  EXPECT_EQ(revealed(), unit_set_t{2});
}

TEST_F(MarkerVisibility, MarkedKind8IsSeenOnlyWhileMarked) {
  figure(8, 8);
  body().mark_units({8});
  EXPECT_TRUE(marker_of(8).visible);
  // Kind 8 leaves no memory behind, so visibility ends with the mark, unlike kind 2 in the test
  // above.
  body().mark_units({});
  EXPECT_FALSE(marker_of(8).visible);
  EXPECT_FALSE(marker_of(8).revealed);
  EXPECT_TRUE(revealed().empty());
}

// Markers keep weak references, so holds can die in any order. Visibility depends on whether one
// is still alive, not on the length of the list.
TEST_F(MarkerVisibility, AnyLiveHoldHidesWhateverOrderTheyDie) {
  marker_t marker;
  marker.init(3, 2, false);
  marker.marked = true;
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  marker.add_hold(body(), first);
  marker.add_hold(body(), second);
  second.reset();  // the last entry dies first: the first still hides
  marker.update_visibility(body());
  EXPECT_FALSE(marker.visible);
  EXPECT_EQ(marker.holds.size(), 1u);

  // The list is now first, then third; letting first die leaves an expired entry ahead of a live
  // one.
  auto third = std::make_shared<int>(3);
  marker.add_hold(body(), third);
  first.reset();  // an expired entry in the middle: the last still hides
  marker.update_visibility(body());
  EXPECT_FALSE(marker.visible);
  // With no live hold behind it, the older expired entry goes as well and the list ends up empty.
  third.reset();
  marker.update_visibility(body());
  EXPECT_TRUE(marker.visible);
  EXPECT_TRUE(marker.holds.empty());
}

TEST_F(MarkerVisibility, RadarHoldsTrimFromTheEndAndAnswerEmptyWhenAllDied) {
  marker_t marker;
  EXPECT_TRUE(marker.radar_holds_empty());
  auto a = std::make_shared<int>(0);
  auto b = std::make_shared<int>(0);
  marker.add_radar_hold(a);
  marker.add_radar_hold(b);
  b.reset();
  // The question itself tidies the list: b has expired at the end and is removed, while a is alive
  // and makes the answer false.
  EXPECT_FALSE(marker.radar_holds_empty());
  EXPECT_EQ(marker.radar_holds.size(), 1u);
  // A radar hold never changes the visibility.
  EXPECT_FALSE(marker.visible);
  a.reset();
  EXPECT_TRUE(marker.radar_holds_empty());
}

TEST_F(MarkerVisibility, InitTakesKind3FromTheRecordAndRevealsThePlayer) {
  // The record's flag wins over the kind passed in, even for the player's 13: that marker becomes
  // kind 3 and is not revealed. The kind passed in survives as base_kind.
  const struct {
    int32_t made;
    bool record_kind_3;
    int32_t kind;
    bool revealed;
  } table[] = {{1, false, 1, false},
               {1, true, 3, false},
               {8, true, 3, false},
               {13, false, 13, true},
               {13, true, 3, false}};
  for (const auto& row : table) {
    marker_t marker;
    marker.init(5, row.made, row.record_kind_3);
    EXPECT_EQ(marker.base_kind, row.made);
    EXPECT_EQ(marker.kind, row.kind) << row.made << " " << row.record_kind_3;
    EXPECT_EQ(marker.revealed, row.revealed) << row.made << " " << row.record_kind_3;
    EXPECT_EQ(marker.unit, 5u);
    // The starting region, -2, differs from the -1 given to a cell outside the rooms, so a marker
    // never placed can be told from one in a passage.
    EXPECT_EQ(marker.region, -2);
    EXPECT_EQ(marker.cell, (plovik::Interface::cell_t{marker_t::kUnset, marker_t::kUnset}));
  }
}

TEST_F(MarkerVisibility, ChangingToAKindThatIsNotRememberedForgetsTheSighting) {
  figure(4, 2);
  figure(5, 2);
  body().mark_units({4, 5});
  ASSERT_EQ(revealed(), (unit_set_t{4, 5}));

  // Kind 9 is not remembered, so the change clears the marker's own flag and takes unit 4 out of
  // the screen's set. Kind 1 keeps both for unit 5.
  marker_of(4).set_kind(body(), 9);
  EXPECT_EQ(marker_of(4).kind, 9);
  EXPECT_FALSE(marker_of(4).revealed);
  marker_of(5).set_kind(body(), 1);
  EXPECT_TRUE(marker_of(5).revealed);
  EXPECT_EQ(revealed(), unit_set_t{5});

  // Marked and unhidden, kind 9 is seen but never remembered again.
  body().mark_units({4, 5});
  EXPECT_TRUE(marker_of(4).visible);
  EXPECT_EQ(revealed(), unit_set_t{5});
}

TEST_F(MarkerVisibility, ResetForgetsEveryoneButThePlayer) {
  figure(1, 13);
  figure(2, 2);
  figure(3, 2);
  body().mark_units({2, 3});
  // Cleared by hand so that the reset has to set it again; otherwise the check below would pass
  // with a reset that did nothing.
  marker_of(1).revealed = false;

  body().reset_markers({1, 2});
  EXPECT_TRUE(marker_of(1).revealed);
  // Even the player's marker is switched off by the reset; its kind makes it visible again at the
  // next visibility update.
  EXPECT_FALSE(marker_of(1).visible);
  EXPECT_FALSE(marker_of(2).revealed);
  EXPECT_FALSE(marker_of(2).visible);
  EXPECT_TRUE(marker_of(3).revealed) << "a unit outside the set keeps its state";
  EXPECT_TRUE(marker_of(3).visible);
  EXPECT_EQ(revealed(), unit_set_t{3});
}

TEST_F(MarkerVisibility, CellGivesTheRoomOfTheFloorAndThePlayerPublishesIt) {
  floor_art::floor_t floor;
  ASSERT_TRUE(floor.build(floor_art::kTwoRooms));
  const plovik::stratum::stratum_t& grid = floor.stratum;
  // Rooms 1 and 2 give regions 0 and 1, and everything else gives -1. Cells beyond the floor's
  // edges are valid input and must not be read from the grid.
  const struct {
    plovik::Interface::cell_t cell;
    int32_t region;
  } table[] = {
      {{1, 1}, 0},    // room 1
      {{7, 2}, 1},    // room 2
      {{3, 1}, -1},   // a passage
      {{0, 0}, -1},   // a wall
      {{9, 1}, -1},   // off the floor's right edge
      {{-1, 1}, -1},  // off its left edge
      {{2, 4}, -1},   // below its last row
  };
  marker_t marker;
  marker.init(1, 2, false);
  for (const auto& row : table) {
    marker.set_cell(grid, row.cell);
    EXPECT_EQ(marker.cell, row.cell);
    EXPECT_EQ(marker.region, row.region) << row.cell.x << "," << row.cell.y;
  }

  marker_t player;
  player.init(2, 13, false);
  player.set_cell(grid, {7, 1});
  EXPECT_EQ(player.region, 1);
  // Placing a kind 13 marker also writes its region to a value shared outside the marker. The kind
  // 2 marker moved next goes to room 1, region 0, and must leave that value at 1.
  EXPECT_EQ(plovik::Interface::player_region(), 1);
  // Another kind's region stays its own.
  marker.set_cell(grid, {1, 2});
  EXPECT_EQ(plovik::Interface::player_region(), 1);

  // The same cell again changes nothing, not even a region set meanwhile.
  player.region = 42;
  player.set_cell(grid, {7, 1});
  EXPECT_EQ(player.region, 42);
  EXPECT_EQ(plovik::Interface::player_region(), 1);
  // A different cell does trigger the lookup, replacing 42 with 0 and publishing the new region.
  player.set_cell(grid, {2, 1});
  EXPECT_EQ(player.region, 0);
  EXPECT_EQ(plovik::Interface::player_region(), 0);
}

}  // namespace
}  // namespace markers_test
