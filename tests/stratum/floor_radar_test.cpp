// The floor object's radar on an offscreen GL device: made by the build,
// repainted by the exploration marks, placed for the radar widget, and made
// late for a floor built before the device could make it.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "support/floor_art.h"
#include "radar_pixels.h"

namespace floor_radar_test {

using namespace plovik::stratum;
using floor_art::floor_t;

constexpr uint16_t kNone = 0x0000, kWhite = 0xFFFF;

const std::vector<std::string_view> kFloor = {
    "#########",
    "#11....2#",
    "#11####2#",
    "#########",
};

class FloorRadarTest : public d3dapp_test::app_fixture_t {
 protected:
  void TearDown() override {
    floor_.reset();  // the radar textures go before the device
    app_fixture_t::TearDown();
  }
  // The open map's pixel at the middle of cell (x, y).
  uint16_t open_at(int x, int y) {
    int width = 0;
    const std::vector<uint16_t> p =
        radar_pixels::read_radar_pixels(device_, floor_->map().open_texture, &width);
    const size_t at = static_cast<size_t>(x * kRadarCellPixels + 2 + (y * kRadarCellPixels + 2) * width);
    return at < p.size() ? p[at] : uint16_t{0xDEAD};
  }

  std::unique_ptr<floor_t> floor_ = std::make_unique<floor_t>();
};

TEST_F(FloorRadarTest, TheBuildMakesBothRadarTextures) {
  open(128, 96, true);
  ASSERT_TRUE(floor_->build(kFloor));
  ROGUE::CRogueMap& map = floor_->map();
  ASSERT_NE(map.radar_texture, nullptr);
  ASSERT_NE(map.open_texture, nullptr);
  EXPECT_EQ(map.radar_texture->texture_width, 9 * kRadarCellPixels);
  EXPECT_EQ(map.radar_texture->texture_height, 4 * kRadarCellPixels);
  EXPECT_EQ(log_.count("radar textures were not made"), 0u);
  EXPECT_EQ(open_at(1, 1), kNone);
  floor_->stratum.mark_visited({1, 1}, 0);
  EXPECT_EQ(open_at(1, 1), kWhite);
  EXPECT_EQ(open_at(3, 1), kNone);
}

TEST_F(FloorRadarTest, MarkingNoCellsStillRepaintsTheOpenMap) {
  open(128, 96, true);
  ASSERT_TRUE(floor_->build(kFloor));
  // A bit set behind the radar's back shows only after a repaint.
  floor_->map().cells[4 + 1 * 9].seen = kSeenStood;
  EXPECT_EQ(open_at(4, 1), kNone);
  const std::vector<grid_no> none{no_cell, no_cell};
  floor_->stratum.mark_visited_cells(none);
  EXPECT_EQ(open_at(4, 1), kWhite);
  EXPECT_EQ(floor_->map().cells[4 + 1 * 9].seen, kSeenStood);
}

TEST_F(FloorRadarTest, TheLayoutFollowsTheLastDrawing) {
  open(128, 96, true);
  ASSERT_TRUE(floor_->build(kFloor));
  const RECT scene = SceneRect;
  const float size = 6.0f;
  float x = 0, y = 0, per_cell = 0;
  for (const bool centred : {true, false}) {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    floor_->map().DrawRadar(size, centred);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    floor_->stratum.radar_layout(&x, &y, &per_cell);
    const ROGUE::CRogueMap& map = floor_->map();
    EXPECT_FLOAT_EQ(per_cell, static_cast<float>(size * SceneScale));
    EXPECT_FLOAT_EQ(map.drawn_width, per_cell * 9);
    if (centred) {
      // In the middle of the scene.
      EXPECT_FLOAT_EQ(x + map.drawn_width / 2, static_cast<float>(scene.left + scene.right) / 2);
      EXPECT_FLOAT_EQ(y + map.drawn_height / 2, static_cast<float>(scene.top + scene.bottom) / 2);
    } else {
      // In its bottom-right corner.
      EXPECT_FLOAT_EQ(x + map.drawn_width, static_cast<float>(scene.right));
      EXPECT_FLOAT_EQ(y + map.drawn_height, static_cast<float>(scene.bottom));
    }
  }
  // No floor, no layout.
  plovik::stratum::stratum_t empty;
  empty.radar_layout(&x, &y, &per_cell);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(per_cell, 0.0f);
}

TEST_F(FloorRadarTest, AFloorBuiltBeforeTheDeviceGetsItsRadarAtTheNextReset) {
  ASSERT_TRUE(floor_->build(kFloor));
  EXPECT_EQ(floor_->map().radar_texture, nullptr);
  floor_->stratum.enter_room(0);
  open(128, 96, true);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  ASSERT_NE(floor_->map().radar_texture, nullptr);
  EXPECT_EQ(open_at(2, 2), kWhite);  // the room entered before
  EXPECT_EQ(open_at(5, 1), kNone);
}

}  // namespace floor_radar_test
