// The sample title drawn on the GL device from the data files and pictures
// the content compiler made: the backdrop fills the screen, はじめから shows
// its normal look and, hovered, its brighter one.
#include <gtest/gtest.h>

#include "../framework/graphics/app_fixture.h"
#include "plib/resource_path.h"
#include "system/title_draw.h"
#include "system/title_resource_path.h"
#include "system/title_state.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace title_pixels_test {

class TitlePixels : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720, true);
    // The sample's title files, in folders of the temporary folder.
    const std::filesystem::path game(OSTRAWEN_GAME_FOLDER), temp(getenv("TMPDIR"));
    std::filesystem::create_directories(temp / "data");
    for (const char* name : {"title_item.dat", "title_anim.dat"})
      std::filesystem::copy_file(game / "data" / name, temp / "data" / name,
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(temp / "bmp");
    std::filesystem::copy(
        game / "bmp" / "title", temp / "bmp" / "title",
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    SetTitleFolderTable(kTable);
    ResetTitleState(std::make_unique<TitleState>());
  }
  void TearDown() override {
    ResetTitleState(nullptr);
    SetTitleFolderTable(nullptr);
    d3dapp_test::app_fixture_t::TearDown();
  }
  // The pixel at (x, y) of the drawn title.
  D3DCOLOR drawn_at(LONG x, LONG y) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    device_->BeginScene();
    DrawTitle(*CurrentTitleState());
    device_->EndScene();
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);
    return pixels[size_t(y) * width + size_t(x)];
  }

  static inline const resource_folder_row_t kTable[] = {
      {5, FOLDER_BASE_TEMP, "data\\%s", ".dat", -1},
      {18, FOLDER_BASE_TEMP, "bmp\\%s", ".png", -1},
      {-1, 0, nullptr, nullptr, -1},
  };
};

int brightness(D3DCOLOR c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }

TEST_F(TitlePixels, TheSampleTitleIsDrawnFromItsFiles) {
  ASSERT_TRUE(LoadTitleItems("title_item", -1, "title_anim"));
  TitleState& state = *CurrentTitleState();
  ASSERT_EQ(state.items.size(), 6u);
  AdvanceTitleAnimations(state, 2.0);  // past the opening fades

  const D3DCOLOR corner = drawn_at(5, 5);
  EXPECT_NE(corner & 0xFFFFFF, 0u) << "the backdrop covers the screen";
  // The button's ground left of its text: the normal look's dark blue.
  const D3DCOLOR normal = drawn_at(530, 410);
  EXPECT_NE(normal, corner);
  state.hovered = 2;
  const D3DCOLOR hovered = drawn_at(530, 410);
  EXPECT_GT(brightness(hovered), brightness(normal)) << std::hex << hovered << " " << normal;

  // スタッフロール, the menu picture's fourth row, below 終了.
  state.hovered = -1;
  const D3DCOLOR beside = drawn_at(505, 650);
  const D3DCOLOR roll_normal = drawn_at(530, 650);
  EXPECT_NE(roll_normal, beside) << "a button's ground over the backdrop";
  state.hovered = 5;
  const D3DCOLOR roll_hovered = drawn_at(530, 650);
  EXPECT_GT(brightness(roll_hovered), brightness(roll_normal))
      << std::hex << roll_hovered << " " << roll_normal;
}

}  // namespace title_pixels_test

#endif
