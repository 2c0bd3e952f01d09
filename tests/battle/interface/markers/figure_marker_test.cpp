// Markers of figures made from their "btActor" rows: the row's text-footer
// flag makes the marker kind 3 whatever kind the unit gives.
#include <gtest/gtest.h>

#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/actor_rows.h"

namespace markers_test {
namespace {

TEST(FigureMarker, TheRowsFlagMakesKind3AndTheUnitsKindStaysTheBase) {
  actor_rows::actor_screen_t screen;
  const auto crate = screen.add(1, actor_rows::kCrate);
  const auto sprite = screen.add(2, actor_rows::kSprite);
  ASSERT_TRUE(crate && sprite);
  EXPECT_EQ(crate->marker.kind, 3);
  EXPECT_EQ(crate->marker.base_kind, 7);
  EXPECT_EQ(sprite->marker.kind, 7);
  EXPECT_EQ(sprite->marker.unit, 2u);

  // Kind 3 answers to mask bit 4, the unit's own kind 7 would to bit 1.
  screen.body().marker_mask = 0x02;
  screen.body().update_markers();
  EXPECT_FALSE(crate->marker.visible);
  EXPECT_TRUE(sprite->marker.visible);
  screen.body().marker_mask = 0x10;
  screen.body().update_markers();
  EXPECT_TRUE(crate->marker.visible);
  EXPECT_FALSE(sprite->marker.visible);
}

}  // namespace
}  // namespace markers_test
