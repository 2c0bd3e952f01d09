// What a figure keeps and what holds it: objects kept with the figure live
// as long as the figure itself, a marker hold keeps a marked unit unshown and
// a radar hold keeps it off the radar, each while its object lives.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "battle/interface/actor/actor.h"
#include "operations_fixture.h"

namespace holds_test {

class Holds : public operations_test::OperationsFixture {};

TEST_F(Holds, AKeptObjectLivesAsLongAsTheFigureNotItsPlaceOnTheScreen) {
  auto figure = add(5, actor_rows::kSlime);
  auto object = std::make_shared<int>(0);
  const std::weak_ptr<void> kept = object;
  run(screen().keep_with_actor(5, std::move(object)));
  run(screen().keep_with_actor(5, nullptr));
  EXPECT_EQ(figure->retained.size(), 1u) << "an empty object is not kept";
  EXPECT_FALSE(kept.expired());

  run(screen().erase_actor(5));
  EXPECT_FALSE(body().find_actor(5));
  EXPECT_FALSE(kept.expired()) << "a command still holds the figure";
  figure.reset();
  EXPECT_TRUE(kept.expired()) << "gone with the figure";
}

TEST_F(Holds, AMarkerHoldKeepsAMarkedUnitUnshownWhileItsObjectLives) {
  const auto figure = add(5, actor_rows::kSlime);
  body().mark_units({5});
  ASSERT_TRUE(figure->marker.visible) << "marked: shown";
  auto token = std::make_shared<int>(0);
  run(screen().hide_marker(5, token));
  EXPECT_FALSE(figure->marker.visible) << "held: the marker mask (empty) decides";
  token.reset();
  body().update_markers();
  EXPECT_TRUE(figure->marker.visible);
}

TEST_F(Holds, ARadarHoldLastsWhileItsObjectLives) {
  const auto figure = add(5, actor_rows::kSlime);
  EXPECT_TRUE(figure->marker.radar_holds_empty());
  auto token = std::make_shared<int>(0);
  run(screen().watch_from_actor(5, token));
  EXPECT_FALSE(figure->marker.radar_holds_empty());
  token.reset();
  EXPECT_TRUE(figure->marker.radar_holds_empty());
}

}  // namespace holds_test
