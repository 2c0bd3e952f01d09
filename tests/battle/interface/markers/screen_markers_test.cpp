// The screen's markers through the facade: marking and resetting as
// commands, the freeze, refreshing after a rebuild, the field-marker switch
// on the floor's radar map.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/markers/markers_fixture.h"
#include "stratum/grid/grid_types.h"
#include "support/floor_art.h"

namespace markers_test {
namespace {

// Changes markers through the screen's commands and direct calls and reads the outcome from the
// markers, the revealed set and the floor's map. A marker shows here when it is marked or when the
// mask has its kind's bit; a hold keeps a marked one hidden, and a freeze puts the change off
// until an update after it ends. Bit 0 of the mask works apart from that: it maps or unmaps every
// floor cell, for which FieldMarkers swaps in a floor of its own.
class ScreenMarkers : public MarkersFixture {};

TEST_F(ScreenMarkers, CommandsActOnlyWhenTheyRun) {
  figure(1, 2);
  figure(2, 2);
  const auto mark = screen().marker({1, 2});
  const auto reset = screen().reset_markers({1});
  const auto mask = screen().set_marker_visible(0x20);
  EXPECT_FALSE(marker_of(1).marked);
  EXPECT_EQ(body().marker_mask, 0u);

  // The mask is still 0 here, so it is the mark alone that shows the figures.
  run(mark);
  EXPECT_TRUE(marker_of(1).visible);
  EXPECT_EQ(revealed(), (unit_set_t{1, 2}));
  run(reset);
  EXPECT_FALSE(marker_of(1).revealed);
  EXPECT_EQ(revealed(), unit_set_t{2});
  run(mask);
  EXPECT_EQ(body().marker_mask, 0x20u);
}

TEST_F(ScreenMarkers, FreezeChangesNoVisibilityUntilTheNextUpdate) {
  figure(3, 2);
  body().marker_mask = 0x04;  // not kind 2's bit
  const auto blind = screen().marker_blind(true);
  EXPECT_EQ(plovik::Interface::marker_freeze, 0);
  run(blind);
  EXPECT_EQ(plovik::Interface::marker_freeze, 1);

  // The mark is taken in while frozen though nothing shows: the update after the freeze reveals
  // unit 3 without marking it again.
  run(screen().marker({3}));
  EXPECT_FALSE(marker_of(3).visible) << "frozen: being marked does not show it";
  EXPECT_FALSE(marker_of(3).revealed);

  run(screen().marker_blind(false));
  EXPECT_FALSE(marker_of(3).visible) << "nothing is recomputed by the switch itself";
  run(screen().update_marker());
  EXPECT_TRUE(marker_of(3).visible);
  EXPECT_EQ(revealed(), unit_set_t{3});
}

TEST_F(ScreenMarkers, RefreshEmptiesTheRevealedSetAndRevealsTheGivenUnitsNoLongerHidden) {
  figure(1, 2);
  figure(2, 2);
  figure(3, 2);
  body().reveal(9);  // a unit whose figure is gone
  // The hold lasts as long as this pointer. Once it is reset below, the next update reveals unit
  // 3, which has kept its mark.
  auto hide = std::make_shared<int>(0);
  marker_of(3).add_hold(body(), hide);

  screen().set_marked({1, 3});
  EXPECT_EQ(revealed(), unit_set_t{1}) << "9 dropped, 3 still hidden, 2 not given";
  EXPECT_TRUE(marker_of(1).marked);
  EXPECT_FALSE(marker_of(2).marked);
  EXPECT_FALSE(marker_of(3).visible);

  hide.reset();
  body().update_markers();
  EXPECT_EQ(revealed(), (unit_set_t{1, 3}));
}

class FieldMarkers : public MarkersFixture {
 protected:
  void SetUp() override {
    MarkersFixture::SetUp();
    ASSERT_TRUE(floor_.build(floor_art::kTwoRooms));
    body().floor = &floor_.stratum;
  }
  // floor_ is destroyed before the base class's harness_, so the body must point back at the
  // harness's floor first or it would be left with a dangling pointer.
  void TearDown() override { body().floor = &harness_.floor(); }

  // Whether each cell's mapped bit is set.
  std::vector<bool> mapped() {
    std::vector<bool> out;
    for (const int32_t seen : floor_art::seen_words(floor_.map()))
      out.push_back((seen & plovik::stratum::kSeenRevealed) != 0);
    return out;
  }
  size_t cells() { return floor_.map().cells.size(); }

  floor_art::floor_t floor_;
};

TEST_F(FieldMarkers, TheSwitchMapsEveryCellAndOnlyWhenItChanges) {
  figure(1, 1);
  ASSERT_EQ(mapped(), std::vector<bool>(cells(), false));

  // Bit 0 off and never applied: only the markers are updated.
  body().marker_mask = 0x04;
  screen().update_marker_now();
  EXPECT_TRUE(marker_of(1).visible);
  EXPECT_EQ(mapped(), std::vector<bool>(cells(), false));

  body().marker_mask = 0x05;
  // Cleared first so that a true afterwards can only come from the switch.
  floor_.stratum.implementation()->exploration_changed = false;
  run(screen().update_marker());
  EXPECT_EQ(mapped(), std::vector<bool>(cells(), true));
  EXPECT_TRUE(floor_.stratum.implementation()->exploration_changed) << "the save must write the map again";

  // Unchanged switch: a cell cleared meanwhile stays as it is.
  floor_.map().cells[0].seen = 0;
  // The mask goes from 0x05 to 0x01, but bit 0 stays on, so the map is left alone. Kind 1 shows by
  // bit 0x04, which is now gone.
  body().marker_mask = 0x01;
  screen().update_marker_now();
  EXPECT_FALSE(mapped()[0]);
  EXPECT_FALSE(marker_of(1).visible) << "the markers follow the new mask all the same";

  body().marker_mask = 0x04;
  screen().update_marker_now();
  EXPECT_EQ(mapped(), std::vector<bool>(cells(), false));
}

TEST_F(FieldMarkers, RefreshAppliesTheSwitch) {
  body().marker_mask = 0x01;
  // Even with no units given, the refresh has to apply bit 0 to the floor.
  screen().set_marked({});
  EXPECT_EQ(mapped(), std::vector<bool>(cells(), true));
}

}  // namespace
}  // namespace markers_test
