/*
 * Checks how the scene on the back buffer becomes a save thumbnail and how that picture and the
 * page text reach the save slots. TakeSaveSnapshot stretches the scene rectangle into a texture,
 * keeps the page text and, when a save is pending, serves the waiting slots. SaveSnapshotToSlot
 * hands the kept picture and text to one slot, and DecideSaveSnapshot settles whether a picture is
 * due. The slot store is a fake that logs its calls, and the pixels are read back from a real
 * Direct3D 9 device.
 */
#include "script/replay/save_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/d3d_texture.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"

namespace save_snapshot_test {

// A slot store that keeps what it is handed, in order.
struct slot_store_t : scene_services_t {
  struct stored_t {
    int32_t slot;
    bool had_picture;
    UINT width;
    bool small;
    std::string text;
  };
  std::vector<std::string> calls;  // "delete N" / "save N"
  std::vector<stored_t> stored;
  bool flag11 = false;
  bool small_flag = false;
  // What SaveSlotSnapshot returns: SaveSnapshotToSlot takes 0 as written and 2 as a failure.
  int32_t answer = 0;
  // Only flags 11 and 25 can be switched on; flag 25 selects the small thumbnail.
  bool SystemFlag(int32_t flag) override { return flag == 11 ? flag11 : flag == 25 ? small_flag : false; }
  bool DeleteSlotThumbnail(int32_t slot) override {
    calls.push_back("delete " + std::to_string(slot));
    return true;
  }
  int32_t SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small, std::string_view text) override {
    calls.push_back("save " + std::to_string(slot));
    // Only the width is copied out of the texture, so the log does not depend on how long the
    // texture lives. A null texture is logged as width 0.
    stored.push_back({slot, texture != nullptr, texture ? static_cast<UINT>(texture->texture_width) : 0,
                      small, std::string(text)});
    return answer;
  }
};

class SaveSnapshotTest : public d3dapp_test::app_fixture_t {
 protected:
  // No device is opened here. Each test calls open() itself, which lets one of them run without a
  // device.
  void SetUp() override {
    Snapshot() = SaveSnapshot{};
    SetSceneServices(&store_);
    saved_scene_ = SceneRect;
    SceneRect = {0, 0, 1280, 720};
  }
  void TearDown() override {
    // The snapshot lets go of its textures before the base fixture's own teardown runs.
    ClearSaveSnapshot();
    Snapshot() = SaveSnapshot{};
    SetSceneServices(nullptr);
    SceneRect = saved_scene_;
    app_fixture_t::TearDown();
  }
  // The back buffer in four bands of 320 columns: red, green, blue, white;
  // with a letterbox, black outside the scene rectangle's rows.
  void paint_back_buffer() {
    D3D_SetRenderTarget(nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    const D3DCOLOR bands[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (LONG band = 0; band < 4; ++band) {
      // The rows come from SceneRect, so a test that wants a letterbox must set the rectangle
      // before painting. A D3DRECT holds two corners, not a size: band 2 runs from column 640 to
      // 960.
      const D3DRECT rect = {band * 320, SceneRect.top, band * 320 + 320, SceneRect.bottom};
      device_->Clear(1, &rect, D3DCLEAR_TARGET, bands[band], 1.0f, 0);
    }
  }
  // The snapshot's pixels as ARGB: a 16-bit X1R5G5B5 target is widened.
  std::vector<D3DCOLOR> snapshot_pixels(UINT* width) {
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, so both ways out of this function release the surface.
    Snapshot().texture->texture2d()->GetSurfaceLevel(0, &surface);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    if (desc.Format != D3DFMT_X1R5G5B5) {
      std::vector<D3DCOLOR> pixels = surface_pixels(surface, width);
      surface->Release();
      return pixels;
    }
    *width = desc.Width;
    IDirect3DSurface9* copy = nullptr;
    // A render target in video memory cannot simply be locked, so its pixels are first copied to a
    // system memory surface. GetRenderTargetData requires both to have the same size and format.
    device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                         nullptr);
    std::vector<D3DCOLOR> pixels;
    D3DLOCKED_RECT locked{};
    if (copy && device_->GetRenderTargetData(surface, copy) == D3D_OK &&
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch is in bytes and may be more than the width times two, so the row offset is added
        // before the cast to 16-bit pixels.
        const auto* row =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
          const uint32_t r = (row[x] >> 10) & 31, g = (row[x] >> 5) & 31, b = row[x] & 31;
          // Each 5-bit channel is scaled to the full 8 bits: 31 becomes 255 and 16 becomes 131.
          // Alpha is set to opaque because the top bit of this format carries none.
          pixels.push_back(0xff000000u | (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | b * 255 / 31);
        }
      }
      copy->UnlockRect();
    }
    if (copy) copy->Release();
    surface->Release();
    return pixels;
  }

  slot_store_t store_;
  RECT saved_scene_{};
};

TEST_F(SaveSnapshotTest, TheSceneIsStretchedIntoTheThumbnail) {
  open(1280, 720, true);
  paint_back_buffer();
  Snapshot().page_text = "page";
  Snapshot().take_now = true;
  TakeSaveSnapshot();
  EXPECT_FALSE(Snapshot().take_now);
  EXPECT_EQ(Snapshot().snapshot_text, "page");
  EXPECT_TRUE(Snapshot().text_restart);
  ASSERT_TRUE(Snapshot().texture);
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = snapshot_pixels(&width);
  ASSERT_GE(width, 256u);
  // Rows are stepped by the surface's real width, which may be more than 256. One thumbnail column
  // covers five of the 1280 screen columns, so column 32 shows column 160, the middle of the red
  // band.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  // Each band is a quarter of the 256 columns; the centre of each band.
  EXPECT_TRUE(d3dapp_test::near_rgb(at(32, 72), 0xffff0000u));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(96, 72), 0xff00ff00u));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(160, 72), 0xff0000ffu));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(224, 72), 0xffffffffu));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(32, 140), 0xffff0000u));
}

TEST_F(SaveSnapshotTest, OnlyTheSceneRectangleIsTaken) {
  // A narrower scene: its bands fill the thumbnail, the black border does not.
  open(1280, 720, true);
  // The scene keeps rows 90 to 629. If the whole back buffer were stretched, the border would fill
  // the top eighth of the thumbnail, and the sample at row 2 would be black instead of red.
  SceneRect = {0, 90, 1280, 630};
  paint_back_buffer();
  // take_now was not set: the function takes the picture whenever it is called, and the flag is
  // only a request to its caller.
  TakeSaveSnapshot();
  ASSERT_TRUE(Snapshot().texture);
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = snapshot_pixels(&width);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  EXPECT_TRUE(d3dapp_test::near_rgb(at(32, 2), 0xffff0000u));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(96, 141), 0xff00ff00u));
}

TEST_F(SaveSnapshotTest, WaitingSlotsGetThePictureLastFirst) {
  open(1280, 720, true);
  Snapshot().page_text = "text";
  Snapshot().waiting_slots = {3, 5};
  Snapshot().pending = true;
  TakeSaveSnapshot();
  // Slots are served from the back of the list, and each one's old thumbnail is deleted before the
  // new one is saved.
  EXPECT_EQ(store_.calls, (std::vector<std::string>{"delete 5", "save 5", "delete 3", "save 3"}));
  ASSERT_EQ(store_.stored.size(), 2u);
  for (const slot_store_t::stored_t& stored : store_.stored) {
    EXPECT_TRUE(stored.had_picture);
    EXPECT_EQ(stored.text, "text");
    EXPECT_FALSE(stored.small);
  }
  EXPECT_FALSE(Snapshot().pending);
  EXPECT_TRUE(Snapshot().waiting_slots.empty());

  // Not pending: the slots keep waiting for a later snapshot.
  store_.calls.clear();
  Snapshot().waiting_slots = {7};
  TakeSaveSnapshot();
  EXPECT_TRUE(store_.calls.empty());
  EXPECT_EQ(Snapshot().waiting_slots, std::vector<int32_t>{7});
}

TEST_F(SaveSnapshotTest, WithoutADeviceTheSlotsStillGetTheText) {
  Snapshot().page_text = "only text";
  Snapshot().waiting_slots = {1};
  Snapshot().pending = true;
  // With no device open there is no picture, but the waiting slot is still served, with a null
  // texture and the text.
  TakeSaveSnapshot();
  EXPECT_FALSE(Snapshot().texture);
  ASSERT_EQ(store_.stored.size(), 1u);
  EXPECT_FALSE(store_.stored[0].had_picture);
  EXPECT_EQ(store_.stored[0].text, "only text");
}

TEST_F(SaveSnapshotTest, TheSmallFlagRemakesTheTargetAtItsSize) {
  open(1280, 720, true);
  TakeSaveSnapshot();
  ASSERT_TRUE(Snapshot().texture);
  EXPECT_EQ(Snapshot().texture->texture_width, 256);
  // Kept only to compare addresses: a second capture at the same size must reuse the render
  // texture.
  D3DTexture* normal = Snapshot().render_texture.get();
  TakeSaveSnapshot();
  EXPECT_EQ(Snapshot().render_texture.get(), normal) << "kept between captures";
  store_.small_flag = true;
  TakeSaveSnapshot();
  EXPECT_TRUE(Snapshot().small);
  ASSERT_TRUE(Snapshot().texture);
  EXPECT_EQ(Snapshot().texture->texture_width, 32);
  // A count above two would mean that an extra reference is still held somewhere after the size
  // change.
  EXPECT_EQ(Snapshot().texture->ref_count, 2u) << "the render texture and the snapshot";
}

TEST_F(SaveSnapshotTest, ASlotSaveSucceedsOnlyWhenTheStoreWroteIt) {
  open(1280, 720, true);
  Snapshot().page_text = "last page";
  TakeSaveSnapshot();
  // The slot gets the picture and text kept by the last capture, with no need to be in
  // waiting_slots.
  EXPECT_TRUE(SaveSnapshotToSlot(4));
  ASSERT_EQ(store_.stored.size(), 1u);
  EXPECT_EQ(store_.stored[0].slot, 4);
  EXPECT_TRUE(store_.stored[0].had_picture);
  EXPECT_EQ(store_.stored[0].text, "last page");
  store_.answer = 2;
  EXPECT_FALSE(SaveSnapshotToSlot(4));
}

TEST_F(SaveSnapshotTest, FlagElevenHoldsAutomaticSnapshotsAfterTheFirst) {
  struct row_t {
    bool first;
    bool flag11;
    bool takes;
  };
  const row_t rows[] = {{true, false, true}, {false, false, true}, {true, true, true}, {false, true, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.first << " " << row.flag11);
    // Every row starts from a fresh snapshot, so a take_now set by one row cannot carry over to
    // the next.
    Snapshot() = SaveSnapshot{};
    Snapshot().request = 0;
    Snapshot().first = row.first;
    store_.flag11 = row.flag11;
    DecideSaveSnapshot();
    // The save is pending in every row, even the one that takes no picture; its slots then wait
    // for a later TakeSaveSnapshot.
    EXPECT_TRUE(Snapshot().pending);
    EXPECT_EQ(Snapshot().take_now, row.takes);
  }
}

}  // namespace save_snapshot_test
