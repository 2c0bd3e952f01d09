// The open save and load menus on a real GL device: thumbnails, marks and
// grid lines at the centres of their regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu/menu.h"
#include "menu2/menu2_text.h"
#include "menu2/toolkit_fixture.h"
#include "menu2/widgets.h"
#include "plib/resource_path.h"
#include "support/back_buffer.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"
#include "system/saveload/save_menus.h"

namespace save_load_pixels_test {

constexpr D3DCOLOR kThumbnail = 0xFF00FF00u;

class SaveLoadPixels : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open(false, 1280, 720);
    const int32_t zero[16] = {};
    CMenu::SetLayoutRecord(zero);
    ScreenWidth = 1280;
    ScreenHeight = 720;
    SceneScale = 1.0;
    ResetSaveSlotState();
    for (auto& entry : save_slot_table()) ZeroSlotEntry(entry);
    // Fonts without glyphs: the texts are recorded, not drawn.
    menu2::text_engine_t& engine = menu2::TextEngine();
    engine.make_font = [](int32_t, int32_t) { return std::make_shared<D3DFont>(); };
    engine.height = [](const D3DFont&) { return 16; };
    engine.extent = [](D3DFont&, const char* text, const char* end) {
      return SIZE{static_cast<LONG>((end - text) * 10), 16};
    };
    engine.draw = [this](D3DFont&, float x, float y, const float*, int32_t count, const char* text,
                         const char* end, uint32_t, D3DCOLOR color) {
      texts.push_back({std::string(text, end), x, y, count, color});
    };
    reset_save_load_services();
    auto& s = save_load_services();
    s.play_sound = [](const char*) {};
    s.update_slot_menu = [] {};
    s.load_image = [this](const char* name) -> std::shared_ptr<D3DTexture> {
      if (std::string(name) != "thumbnail_empty") return nullptr;
      const std::string bmp = d3dapp_test::bmp32(16, 9, d3dapp_test::solid(16, 9, kThumbnail));
      D3DTexture* made = nullptr;
      if (FAILED(
              CreateD3DTextureFromMemory(bmp.data(), static_cast<UINT>(bmp.size()), &made, D3DFMT_A8R8G8B8)))
        return nullptr;
      return std::shared_ptr<D3DTexture>(made, [](D3DTexture* t) { t->Release(); });
    };
  }
  void TearDown() override {
    close_all_toplevel_menus();
    reset_save_load_services();
    ResetSaveSlotState();
    menu2::ResetTextEngine();
    toolkit_fixture_t::TearDown();
  }
  D3DCOLOR at(int x, int y) { return test_support::BackBufferRgb(device_, x, y); }
  void draw() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    frame();
  }
  struct text_t {
    std::string text;
    float x, y;
    int32_t offsets;
    D3DCOLOR color;
  };
  std::vector<text_t> texts;
  static int channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
};

// At 1280 x 720 the grid is at (255, 115), cells 450 x 110, thumbnails
// 166 x 94 at 8 pixels from the cell's right and top.
TEST_F(SaveLoadPixels, ThumbnailsMarksAndGridLines) {
  ASSERT_TRUE(open_save_menu(true, false));
  auto& m = dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front());
  m.red_mark = 6;  // column 1, row 1
  draw();
  draw();
  // Thumbnail centres of slot 0 (column 0, row 0) and slot 9 (column 1, row 4).
  const int thumb_x = 255 + 450 - 8 - 83, thumb_y = 115 + 8 + 47;
  EXPECT_EQ(at(thumb_x, thumb_y) & 0xFFFFFF, kThumbnail & 0xFFFFFF);
  EXPECT_EQ(at(thumb_x + 450, thumb_y + 4 * 110) & 0xFFFFFF, kThumbnail & 0xFFFFFF);
  // Between the number and the thumbnail: the red mark adds red to slot 6's
  // cell only.
  const D3DCOLOR slot6 = at(255 + 450 + 200, 115 + 110 + 60);
  const D3DCOLOR slot5 = at(255 + 450 + 200, 115 + 60);
  EXPECT_GT(channel(slot6, 16), channel(slot5, 16) + 100) << std::hex << slot6 << " " << slot5;
  EXPECT_EQ(channel(slot6, 8), channel(slot5, 8));
  // The column divider at x = 705 (a line may land on either pixel column).
  const D3DCOLOR line_a = at(705, 115 + 275), line_b = at(704, 115 + 275);
  EXPECT_TRUE((line_a & 0xFFFFFF) == 0x72869E || (line_b & 0xFFFFFF) == 0x72869E)
      << std::hex << line_a << " " << line_b;

  // The current page's tab ("1", at 330 .. 412) is outlined and lit; the
  // next one is plain.
  std::vector<text_t> first, second;
  for (const text_t& t : texts) {
    if (t.text == "1") first.push_back(t);
    if (t.text == "2") second.push_back(t);
  }
  ASSERT_EQ(first.size(), 4u) << "two frames: outline and text";
  EXPECT_EQ(first[0].color, 0xFF000000u);
  EXPECT_EQ(first[0].offsets, 8);
  EXPECT_EQ(first[1].color, 0xFF7FF4FFu);
  EXPECT_EQ(second.size(), 2u);
  const D3DCOLOR lit = at(330 + 20, 80 + 4), plain_tab = at(412 + 20, 80 + 4);
  EXPECT_GT(channel(lit, 8), channel(plain_tab, 8) + 80) << std::hex << lit << " " << plain_tab;
}

// A face that draws its lines lower than the position it is given: the page
// tabs and the page label are raised by as much, and the label's line ends
// above the grid (y 115 at 1280 x 720).
TEST_F(SaveLoadPixels, TabsAndThePageLabelCentreTheLineTheFontDraws) {
  const std::string label = "\x83\x79\x81\x5B\x83\x57";
  const auto y_of = [this](const std::string& text) {
    for (const text_t& t : texts)
      if (t.text == text) return t.y;
    ADD_FAILURE() << text << " is not drawn";
    return 0.0f;
  };
  ASSERT_TRUE(open_save_menu(true, false));
  draw();
  const float tab = y_of("2"), plain_label = y_of(label);
  close_all_toplevel_menus();
  texts.clear();
  menu2::TextEngine().drop = [](const D3DFont&) { return 4.0f; };
  ASSERT_TRUE(open_save_menu(true, false));
  draw();
  EXPECT_FLOAT_EQ(y_of("2"), tab - 4.0f);
  EXPECT_LT(y_of(label), plain_label);
  EXPECT_LE(y_of(label) + 4.0f + 16.0f, 115.0f);
}

TEST_F(SaveLoadPixels, LoadMenuLinesAndGreyTextsOfEmptyCells) {
  SaveSlotHeader& h = save_slot_table()[3];
  ResetSlotEntry(h);
  h.used = 1;
  h.time = platform::make_filetime(100);
  ASSERT_TRUE(open_load_menu(true));
  draw();
  draw();
  const D3DCOLOR line_a = at(705, 115 + 275), line_b = at(704, 115 + 275);
  EXPECT_TRUE((line_a & 0xFFFFFF) == 0x9B7979 || (line_b & 0xFFFFFF) == 0x9B7979)
      << std::hex << line_a << " " << line_b;
  // Empty cells are not valid: their empty thumbnail keeps its full level.
  EXPECT_EQ(at(255 + 450 - 8 - 83, 115 + 8 + 47) & 0xFFFFFF, kThumbnail & 0xFFFFFF);

  // Slot 1 is empty and cannot be loaded: grey text on a dark outline. Slot
  // 4 (used) draws its number in its own colours: the faint wide outline,
  // the near one, the text.
  const std::string no_data = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";
  std::vector<text_t> grey, used;
  for (const text_t& t : texts) {
    if (t.text == no_data && t.y > 115 + 110 && t.y < 115 + 220 && t.x < 705) grey.push_back(t);
    if (t.text == "004") used.push_back(t);
  }
  ASSERT_EQ(grey.size(), 6u) << "two frames, three draws each";
  EXPECT_EQ(grey[0].color, 0x55303030u);
  EXPECT_EQ(grey[0].offsets, 4);
  EXPECT_EQ(grey[1].color, 0xFF303030u);
  EXPECT_EQ(grey[1].offsets, 8);
  EXPECT_EQ(grey[2].color, 0xFF808080u);
  ASSERT_EQ(used.size(), 6u);
  EXPECT_EQ(used[1].color, 0xFF000000u);
  EXPECT_EQ(used[2].color, 0xFFFFFFFFu);
  // Line 1 at (m, 2m - (F15 - F12) + 1.5u) in slot 4's cell (column 0, row 3).
  EXPECT_FLOAT_EQ(used[2].x, 255.0f + 8.0f);
  EXPECT_FLOAT_EQ(used[2].y, 115.0f + 330.0f + 16.0f - 4.0f + 1.875f);
}

// A page left for the next one is no longer drawn: nothing of page 1 shows
// through page 2's empty cells, and coming back shows page 1 alone.
TEST_F(SaveLoadPixels, OnlyTheCurrentPageIsDrawn) {
  SaveSlotHeader& h = save_slot_table()[3];
  ResetSlotEntry(h);
  SetField(h.header.title, "page one");
  h.used = 1;
  h.time = platform::make_filetime(100);
  ASSERT_TRUE(open_load_menu(true));
  auto& m = dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front());
  draw();
  const auto drawn = [this](const std::string& text) {
    return std::count_if(texts.begin(), texts.end(), [&](const text_t& t) { return t.text == text; });
  };
  EXPECT_GT(drawn("page one"), 0);
  m.select_page(1);
  texts.clear();
  draw();
  EXPECT_GT(drawn("011"), 0) << "page 2's own cells";
  for (const char* page_one : {"001", "004", "010", "page one"}) EXPECT_EQ(drawn(page_one), 0) << page_one;
  m.select_page(0);
  texts.clear();
  draw();
  EXPECT_GT(drawn("page one"), 0);
  EXPECT_EQ(drawn("011"), 0);
}

// Choosing where to copy slot 2: its cell carries the source mark, and the
// operation bar's "コピー" stands on a lit ground.
TEST_F(SaveLoadPixels, TheSourceAndTheCurrentOperationAreLit) {
  SaveSlotHeader& h = save_slot_table()[2];
  ResetSlotEntry(h);
  h.used = 1;
  h.time = platform::make_filetime(100);
  ASSERT_TRUE(open_save_menu(true, false));
  auto& m = dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front());
  const menu2::cell_t copy{0, 0};
  m.operation_bar()->Decide(true, &copy, false);
  m.act_on_slot(2, -1);
  ASSERT_EQ(m.source_mark, 2);
  draw();
  draw();
  const D3DCOLOR source = at(255 + 200, 115 + 2 * 110 + 60), plain = at(255 + 200, 115 + 3 * 110 + 60);
  EXPECT_GT(channel(source, 8), channel(plain, 8) + 100) << std::hex << source << " " << plain;
  const menu2::SRectF lit = m.operation_bar()->GetCellRect({0, 0});
  const menu2::SRectF other = m.operation_bar()->GetCellRect({0, 1});
  const D3DCOLOR on = at(static_cast<int>(lit.right) - 3, static_cast<int>((lit.top + lit.bottom) / 2));
  const D3DCOLOR off =
      at(static_cast<int>(other.right) - 3, static_cast<int>((other.top + other.bottom) / 2));
  EXPECT_GT(channel(on, 8), channel(off, 8) + 80) << std::hex << on << " " << off;
}

// A dragged cell is drawn again at the pointer: its thumbnail (green here)
// at half alpha over a dark ground, where no thumbnail was before.
TEST_F(SaveLoadPixels, TheDraggedCellFollowsThePointer) {
  const auto kept = AppSettings.CursorAutoMove;
  AppSettings.CursorAutoMove = 0;  // the pointer stays where the test puts it
  SaveSlotHeader& h = save_slot_table()[1];
  ResetSlotEntry(h);
  h.used = 1;
  ASSERT_TRUE(open_save_menu(true, false));
  auto& m = dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front());
  mouse_x = 480;  // slot 1: column 0, row 1 (y 225 .. 335)
  mouse_y = 280;
  draw();
  draw();
  const D3DCOLOR before = at(600, 340);
  input->mouse.buttons[0] = 0x80;
  draw();
  draw();
  for (int step = 1; step <= 5; ++step) {
    mouse_y = 280.0f + 8.0f * static_cast<float>(step);
    draw();
  }
  draw();
  ASSERT_EQ(m.dragged_slot(), 1);
  // The copy lies 40 pixels below the cell: its thumbnail (y 273 .. 367)
  // covers the margin above the next row's thumbnail.
  const D3DCOLOR dragged = at(600, 340), beside = at(600 + 450, 340);
  EXPECT_GT(channel(dragged, 8), channel(before, 8) + 60) << std::hex << dragged << " " << before;
  EXPECT_GT(channel(dragged, 8), channel(beside, 8) + 60) << std::hex << dragged << " " << beside;
  EXPECT_LT(channel(dragged, 8), 0xF0) << "half alpha over the dark ground";
  input->mouse.buttons[0] = 0;
  draw();
  draw();
  EXPECT_EQ(m.dragged_slot(), -1);
  AppSettings.CursorAutoMove = kept;
}

// A saved thumbnail is loaded without its smaller mip levels; drawn at the
// cell's size it must match, pixel for pixel, the same picture loaded with
// the full three-level chain (drawn in the same place as the empty cells'
// thumbnail once the slot is emptied).
TEST_F(SaveLoadPixels, ThumbnailLoadedWithoutMipLevelsDrawsTheSamePixels) {
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  std::vector<uint32_t> pattern(256 * 144);
  for (uint32_t y = 0; y < 144; ++y)
    for (uint32_t x = 0; x < 256; ++x)
      pattern[y * 256 + x] = 0xFF000000u | ((x * 37 + y * 11) & 0xFF) << 16 | ((x ^ y) * 5 & 0xFF) << 8 |
                             ((x / 4 + y / 4) % 2 ? 0xE0 : 0x20);
  const std::string bmp = d3dapp_test::bmp32(256, 144, pattern);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  ASSERT_EQ(WriteThumbnailFile(SlotThumbnailPath(1).c_str(), bytes, 1, false, "caption"), 0);
  save_load_services().load_image = [&bmp](const char* name) -> std::shared_ptr<D3DTexture> {
    if (std::string(name) != "thumbnail_empty") return nullptr;
    D3DTexture* made = nullptr;
    if (FAILED(
            CreateD3DTextureFromMemory(bmp.data(), static_cast<UINT>(bmp.size()), &made, D3DFMT_R8G8B8, 3)))
      return nullptr;
    return std::shared_ptr<D3DTexture>(made, [](D3DTexture* t) { t->Release(); });
  };
  // Slot 1's thumbnail (column 0, row 1, 166 x 94, fully lit) inside its edges.
  const int left = 255 + 450 - 8 - 166, top = 115 + 110 + 8;
  auto thumbnail = [&] {
    UINT width = 0;
    const std::vector<D3DCOLOR> frame = test_support::ReadBackBuffer(device_, &width);
    std::vector<D3DCOLOR> pixels;
    if (frame.empty()) return pixels;
    for (int y = 1; y < 93; ++y)
      for (int x = 1; x < 165; ++x)
        pixels.push_back(frame[static_cast<size_t>(top + y) * width + static_cast<size_t>(left + x)] &
                         0x00FFFFFFu);
    return pixels;
  };
  SaveSlotHeader& h = save_slot_table()[1];
  ResetSlotEntry(h);
  h.used = 1;
  h.time = platform::make_filetime(100);
  ASSERT_TRUE(open_save_menu(true, false));
  draw();
  const std::vector<D3DCOLOR> saved = thumbnail();
  close_all_toplevel_menus();
  ZeroSlotEntry(h);
  ASSERT_TRUE(open_save_menu(true, false));
  draw();
  const std::vector<D3DCOLOR> full = thumbnail();
  ASSERT_EQ(saved.size(), full.size());
  int differing = 0;
  for (size_t i = 0; i < saved.size(); ++i)
    if (saved[i] != full[i] && differing++ < 5)
      ADD_FAILURE() << "pixel " << i << std::hex << ": " << saved[i] << " vs " << full[i];
  EXPECT_EQ(differing, 0);
  const std::set<D3DCOLOR> shades(saved.begin(), saved.end());
  EXPECT_GT(shades.size(), 1000u) << "the pattern is drawn, not a flat ground";
}

}  // namespace save_load_pixels_test
