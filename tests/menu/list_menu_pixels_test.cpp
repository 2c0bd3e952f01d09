// The sample game's frame pictures and layout record drawn by a list menu on a
// real GL device.
#include <fstream>
#include <iterator>

#include "list_menu_fixture.h"
#include "support/back_buffer.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace list_menu_test {
namespace list_menu_pixels_test {

class PixelTest : public list_menu_fixture_t {
 protected:
  D3DCOLOR pixel(int x, int y) { return test_support::BackBufferRgb(device_, x, y); }
};

int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
int Blue(D3DCOLOR c) { return c & 0xFF; }

TEST_F(PixelTest, TheSampleFrameDrawsAroundTheRows) {
  open(false, 256, 128);
  ScreenWidth = 256;
  ScreenHeight = 128;
  const std::string folder = OSTRAWEN_GAME_FOLDER;
  std::ifstream in(folder + "/data/mainFrame.dat", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 64u);
  int32_t record[16];
  for (int i = 0; i < 16; ++i)
    record[i] = static_cast<int32_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                                     static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
  CMenu::SetLayoutRecord(record);
  EXPECT_EQ(CMenu::SetDefaultFrame((folder + "/bmp/frame.png").c_str()), 1);

  recorder_t recorder;
  CMenu* menu = make(recorder, 2, 0, 40);
  for (const auto& image : menu->images) ASSERT_NE(image, nullptr);
  EXPECT_EQ(menu->margin_x, 16);
  EXPECT_EQ(menu->outer.left, menu->inner.left - 16);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  device_->BeginScene();
  CMenu::DrawAll();
  device_->EndScene();

  const int middle_y = (menu->inner.top + menu->inner.bottom) / 2;
  // Inside: the dark blue background.
  const D3DCOLOR inside = pixel((menu->inner.left + menu->inner.right) / 2, middle_y);
  EXPECT_GT(Blue(inside), 30) << std::hex << inside;
  EXPECT_LT(Red(inside), Blue(inside)) << std::hex << inside;
  // The bright border 6 pixels into the left margin.
  const D3DCOLOR border = pixel(menu->outer.left + 6, middle_y);
  EXPECT_GT(Red(border), 150) << std::hex << border;
  // Outside the frame nothing was drawn.
  EXPECT_EQ(pixel(2, 2), 0u);
  EXPECT_EQ(pixel(menu->outer.left - 2, middle_y), 0u);
}

}  // namespace
}  // namespace list_menu_test

#endif  // OSTRAWEN_GAME_FOLDER
