// The radar textures on an offscreen GL device: the layout painted from the
// cells, the mask of known cells, and both rebuilt after a device reset.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "radar_pixels.h"
#include "stratum/rogue/rogue_map.h"

namespace stratum_test {
namespace {

using plovik::stratum::cell_t;

constexpr uint16_t kNone = 0x0000, kBlue = 0xF00F, kWhite = 0xFFFF;
// Opaque light grey: 0xC0 per channel narrowed to four bits (rounded or cut).
bool is_grey(uint16_t v) { return v == 0xFBBB || v == 0xFCCC; }
constexpr int kPx = 4;

// A 6 x 4 floor: walls around a room of 2 x 2 at (1, 1) and a passage cell
// at (4, 1), with the wall at (3, 1) between them.
//   ######
//   #..#.#
//   #..###
//   ######
std::vector<cell_t> sample_cells() {
  std::vector<cell_t> cells(6 * 4);
  const auto floor = [&](int x, int y, int room) {
    cell_t& c = cells[static_cast<size_t>(x + y * 6)];
    c.kind = room > 0 ? 3 : 2;
    c.room = room > 0 ? room : -1;
    c.open = 1;
  };
  floor(1, 1, 1);
  floor(2, 1, 1);
  floor(1, 2, 1);
  floor(2, 2, 1);
  floor(4, 1, 0);
  return cells;
}

class RadarTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(128, 96, true);
    screen_space_states();
    ASSERT_TRUE(map_.CreateFromCells(6, 4, sample_cells()));
  }
  void TearDown() override {
    owner_.reset();  // its textures go before the device
    app_fixture_t::TearDown();
  }

  // The 16-bit pixels of a radar texture, row by row.
  std::vector<uint16_t> pixels(D3DTexture* texture) {
    return radar_pixels::read_radar_pixels(device_, texture, &width_);
  }
  uint16_t at(const std::vector<uint16_t>& p, int x, int y) const { return p[static_cast<size_t>(x + y * width_)]; }
  // Whether every pixel of cell (cx, cy) is `color`.
  bool cell_is(const std::vector<uint16_t>& p, int cx, int cy, uint16_t color) const {
    for (int y = cy * kPx; y < (cy + 1) * kPx; ++y)
      for (int x = cx * kPx; x < (cx + 1) * kPx; ++x)
        if (at(p, x, y) != color) return false;
    return true;
  }
  // The mask pixels expected from the cells' bits, as the open map paints them.
  std::vector<uint16_t> expected_mask() const {
    std::vector<uint16_t> out(static_cast<size_t>(6 * kPx * 4 * kPx), kNone);
    for (int cy = 0; cy < 4; ++cy)
      for (int cx = 0; cx < 6; ++cx) {
        if (!map_.cells[static_cast<size_t>(cx + cy * 6)].seen) continue;
        for (int y = cy * kPx - 1; y < (cy + 1) * kPx + 1; ++y)
          for (int x = cx * kPx - 1; x < (cx + 1) * kPx + 1; ++x)
            if (x >= 0 && y >= 0 && x < 6 * kPx && y < 4 * kPx) out[static_cast<size_t>(x + y * 6 * kPx)] = kWhite;
      }
    return out;
  }

  std::unique_ptr<ROGUE::CRogueMap> owner_ = std::make_unique<ROGUE::CRogueMap>();
  ROGUE::CRogueMap& map_ = *owner_;
  int width_ = 0;
};

TEST_F(RadarTest, LayoutPaintsFloorsBlueAndWallEdgesGrey) {
  ASSERT_TRUE(map_.CreateRadar(kPx, true));
  EXPECT_EQ(map_.radar_texture->texture_width, 6 * kPx);
  const std::vector<uint16_t> p = pixels(map_.radar_texture);
  ASSERT_EQ(p.size(), static_cast<size_t>(6 * kPx * 4 * kPx));
  EXPECT_TRUE(cell_is(p, 1, 1, kBlue));
  EXPECT_TRUE(cell_is(p, 4, 1, kBlue));
  // The wall at (3, 1) lies between two floor cells: grey on both facing
  // edges, transparent between them.
  for (int y = 4; y < 8; ++y) {
    EXPECT_TRUE(is_grey(at(p, 12, y))) << y;
    EXPECT_TRUE(is_grey(at(p, 15, y))) << y;
    EXPECT_EQ(at(p, 13, y), kNone) << y;
  }
  // The wall above the room: a bottom line only.
  EXPECT_TRUE(is_grey(at(p, 5, 3)));
  EXPECT_EQ(at(p, 5, 2), kNone);
  // The corner wall (0, 0): only its bottom-right dot touches the room.
  EXPECT_TRUE(is_grey(at(p, 3, 3)));
  EXPECT_EQ(at(p, 2, 3), kNone);
  EXPECT_EQ(at(p, 3, 2), kNone);
  // A wall with no floor around it stays transparent.
  EXPECT_TRUE(cell_is(p, 5, 3, kNone));
  EXPECT_TRUE(cell_is(pixels(map_.open_texture), 1, 1, kNone));
}

TEST_F(RadarTest, MaskFollowsMarksRevealAndForget) {
  ASSERT_TRUE(map_.CreateRadar(kPx, true));
  // Reaching past the grid: bits over the clamped square, a fill clipped
  // to the texture.
  map_.MarkSeen(-2, -1, 1, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(map_.cells[static_cast<size_t>(x + y * 6)].seen, x <= 1 && y <= 1 ? 2 : 0) << x << "," << y;
  EXPECT_EQ(pixels(map_.open_texture), expected_mask());

  // A stood-on cell next to a newly seen one is painted again.
  map_.cells[4 + 1 * 6].seen |= 1;
  map_.MarkSeen(3, 1, 3, 1);
  EXPECT_EQ(pixels(map_.open_texture), expected_mask());

  map_.RevealAll();
  for (const cell_t& c : map_.cells) EXPECT_TRUE(c.seen & 4);
  EXPECT_EQ(pixels(map_.open_texture), expected_mask());
  map_.HideAll();
  EXPECT_EQ(map_.cells[5 + 3 * 6].seen, 0);
  EXPECT_EQ(pixels(map_.open_texture), expected_mask());

  map_.cells[0].seen = 0x70;
  map_.ForgetAll();
  for (const cell_t& c : map_.cells) EXPECT_EQ(c.seen, 0);
  EXPECT_EQ(pixels(map_.open_texture), expected_mask());
}

TEST_F(RadarTest, WithoutTheOpenMapMarksStillSetBits) {
  ASSERT_TRUE(map_.CreateRadar(kPx, false));
  EXPECT_EQ(map_.open_texture, nullptr);
  map_.MarkSeen(4, 1, 4, 1);
  EXPECT_EQ(map_.cells[4 + 1 * 6].seen, 2);
  map_.RedrawOpenMap();
}

TEST_F(RadarTest, DeviceResetRebuildsBothTexturesFromTheBits) {
  ASSERT_TRUE(map_.CreateRadar(kPx, true));
  const std::vector<uint16_t> layout = pixels(map_.radar_texture);
  map_.cells[4 + 1 * 6].seen = 1;
  map_.MarkSeen(1, 2, 1, 2);
  const std::vector<uint16_t> mask = expected_mask();
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  ASSERT_NE(map_.radar_texture, nullptr);
  EXPECT_EQ(pixels(map_.radar_texture), layout);
  EXPECT_EQ(pixels(map_.open_texture), mask);
}

TEST_F(RadarTest, DrawShowsOnlyKnownCellsInTheBottomRightCorner) {
  ASSERT_TRUE(map_.CreateRadar(kPx, true));
  map_.MarkSeen(1, 1, 1, 1);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // One screen pixel per radar pixel on this 128 x 96 screen: 4 pixels a cell
  // at scene scale 0.1.
  map_.DrawRadar(static_cast<float>(kPx / SceneScale), false);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<D3DCOLOR> screen = back_buffer_pixels();
  EXPECT_FALSE(map_.centred);
  EXPECT_FLOAT_EQ(map_.drawn_width, 24.0f);
  EXPECT_FLOAT_EQ(map_.drawn_height, 16.0f);
  const int left = SceneRect.right - 24, top = SceneRect.bottom - 16;
  const auto shown = [&](int cx, int cy) { return screen[static_cast<size_t>(left + cx * kPx + 2 + (top + cy * kPx + 2) * 128)]; };
  // A known floor cell: blue at alpha 0x60 over black; an unknown one: black.
  EXPECT_TRUE(d3dapp_test::near_rgb(shown(1, 1), 0xFF000060u)) << std::hex << shown(1, 1);
  EXPECT_TRUE(d3dapp_test::near_rgb(shown(4, 1), 0xFF000000u)) << std::hex << shown(4, 1);
  // Stage 1 is put back.
  DWORD op = 0;
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
}

}  // namespace
}  // namespace stratum_test
