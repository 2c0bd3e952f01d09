// The speech balloon's frame picture: the content compiler's
// "balloon-picture" family that draws it from its description, and the
// sample game's built picture under the balloons that load it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "balloon_fixture.h"
#include "framework/graphics/font/d3d_font.h"
#include "support/backend/picture_files.h"
#include "support/temp_folder.h"

#if defined(MAKE_CONTENT_TOOL) && defined(OSTRAWEN_GAME_FOLDER) && defined(OSTRAWEN_CONTENT_SOURCES)

namespace balloon_picture_test {

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct pixel_t {
  uint8_t r, g, b, a;
  bool operator==(const pixel_t&) const = default;
};

std::ostream& operator<<(std::ostream& out, const pixel_t& p) {
  return out << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

// A decoded picture, read the way the game's image loader reads it.
struct image_t {
  int width = 0, height = 0;
  std::vector<pixel_t> pixels;
  pixel_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool decode(const std::vector<uint8_t>& file, image_t& out) {
  test_support::decoded_picture_t picture;
  std::string error;
  if (!test_support::decode_picture(file.data(), file.size(), &picture, &error)) return false;
  const test_support::decoded_picture_t* box = &picture;
  if (box->format != D3DFMT_A8B8G8R8) return false;
  out.width = static_cast<int>(box->width);
  out.height = static_cast<int>(box->height);
  out.pixels.clear();
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = box->bits.data() + static_cast<size_t>(y) * box->pitch + x * 4;
      out.pixels.push_back(pixel_t{p[0], p[1], p[2], p[3]});
    }
  return true;
}

constexpr pixel_t kClear{0, 0, 0, 0};

// One description's look, as the tests read it back.
struct look_t {
  int cell_width, cell_height, radius, outline, margin, tail_width;
  pixel_t fill, line;
};

std::string describe(const look_t& l) {
  auto colour = [](const pixel_t& p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + " " +
           std::to_string(p.a);
  };
  return "# a description\ncell = " + std::to_string(l.cell_width) + " " + std::to_string(l.cell_height) +
         "\ncorner_radius = " + std::to_string(l.radius) + "\n  outline=" + std::to_string(l.outline) +
         "  # trailing comment\nmargin = " + std::to_string(l.margin) +
         "\ntail_width = " + std::to_string(l.tail_width) + "\n\nfill = " + colour(l.fill) +
         "\nline = " + colour(l.line) + "\n";
}

class BalloonPictureToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs the tool on `text`; its exit status.
  int run(const std::string& text) {
    std::ofstream(folder_ / "in.txt", std::ios::binary) << text;
    const std::string command = std::string("\"") + MAKE_CONTENT_TOOL + "\" balloon-picture \"" +
                                (folder_ / "in.txt").string() + "\" \"" + output().string() +
                                "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path output() const { return folder_ / "balloon.png"; }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().filename() != "in.txt") names.push_back(entry.path().filename().string());
    return names;
  }

  test_support::temp_folder_t temp_{"balloon-picture"};
  const std::filesystem::path folder_ = temp_.path();
};

// The cells the balloon cuts the picture into: the nine parts join without
// seams at any box size, and the tail opens the box's outline where it
// leaves it and ends at the anchor.
TEST_F(BalloonPictureToolTest, DrawsTheCellsTheBalloonCuts) {
  const pixel_t fill{255, 255, 248, 255}, line{56, 60, 84, 255};
  const look_t looks[] = {
      {16, 16, 12, 2, 1, 12, fill, line},                                         // the sample's look
      {12, 20, 8, 3, 0, 10, pixel_t{200, 230, 255, 200}, pixel_t{0, 0, 0, 255}},  // tall cells, no margin
      {8, 8, 7, 1, 1, 6, fill, line},  // the corner and the tail fill their cells
  };
  for (const look_t& l : looks) {
    SCOPED_TRACE(describe(l));
    ASSERT_EQ(run(describe(l)), 0);
    image_t p;
    ASSERT_TRUE(decode(read_bytes(output()), p));
    const int cw = l.cell_width, ch = l.cell_height;
    ASSERT_EQ(p.width, 4 * cw);
    ASSERT_EQ(p.height, 4 * ch);

    // Centre: all fill.
    for (int y = ch; y < 2 * ch; ++y)
      for (int x = cw; x < 2 * cw; ++x) ASSERT_EQ(p.at(x, y), l.fill) << x << "," << y;
    // Edges are the same all along their stretch.
    for (int y = 0; y < 3 * ch; ++y)
      for (int x = cw; x < 2 * cw; ++x)
        if (y < ch || y >= 2 * ch) {
          ASSERT_EQ(p.at(x, y), p.at(cw, y)) << x << "," << y;
        }
    for (int x = 0; x < 3 * cw; ++x)
      for (int y = ch; y < 2 * ch; ++y)
        if (x < cw || x >= 2 * cw) {
          ASSERT_EQ(p.at(x, y), p.at(x, ch)) << x << "," << y;
        }
    // The box is the same mirrored either way, so every side looks alike.
    for (int y = 0; y < 3 * ch; ++y)
      for (int x = 0; x < 3 * cw; ++x) {
        ASSERT_EQ(p.at(x, y), p.at(3 * cw - 1 - x, y)) << x << "," << y;
        ASSERT_EQ(p.at(x, y), p.at(x, 3 * ch - 1 - y)) << x << "," << y;
      }
    // Across the top edge: the margin, the outline, then fill to the cell's
    // inner side; the left edge likewise.
    for (int i = 0; i < ch; ++i) {
      const pixel_t want = i < l.margin ? kClear : i < l.margin + l.outline ? l.line : l.fill;
      EXPECT_EQ(p.at(cw, i), want) << "top edge row " << i;
    }
    for (int i = 0; i < cw; ++i) {
      const pixel_t want = i < l.margin ? kClear : i < l.margin + l.outline ? l.line : l.fill;
      EXPECT_EQ(p.at(i, ch), want) << "left edge column " << i;
    }
    // Rounded corners: nothing at the outer corner, fill at the inner one.
    EXPECT_EQ(p.at(0, 0).a, 0);
    EXPECT_EQ(p.at(cw - 1, ch - 1), l.fill);

    // The lower cells of the fourth column stay empty.
    for (int y = 2 * ch; y < 4 * ch; ++y)
      for (int x = 3 * cw; x < 4 * cw; ++x) ASSERT_EQ(p.at(x, y), kClear) << x << "," << y;
    // The tail is symmetric about the cell's middle.
    for (int y = 0; y < 2 * ch; ++y)
      for (int x = 0; x < cw; ++x) ASSERT_EQ(p.at(3 * cw + x, y), p.at(4 * cw - 1 - x, y)) << x << "," << y;
    // Where it crosses the box's outline its middle is fill, so the outline
    // opens into the tail; beside it nothing covers the box's outline.
    const int middle = 3 * cw + cw / 2;
    auto is_line = [&l](const pixel_t& c) { return c.r == l.line.r && c.g == l.line.g && c.b == l.line.b; };
    for (int y = ch - l.margin - l.outline; y < ch - l.margin; ++y) {
      EXPECT_EQ(p.at(middle, y), l.fill) << "tail mouth row " << y;
      const pixel_t beside = p.at(3 * cw, y);
      EXPECT_TRUE(beside.a == 0 || is_line(beside)) << "beside the tail, row " << y << ": " << beside;
    }
    // Above the box's outline the tail adds nothing where the box has fill.
    for (int y = 0; y < ch - l.margin - l.outline - 2; ++y)
      for (int x = 3 * cw; x < 4 * cw; ++x) ASSERT_EQ(p.at(x, y), kClear) << x << "," << y;
    // It narrows to a tip at the bottom middle: the anchor's pixel.
    EXPECT_GT(p.at(middle, 2 * ch - 1).a, 0);
    EXPECT_EQ(p.at(3 * cw, 2 * ch - 1).a, 0);
    EXPECT_EQ(p.at(4 * cw - 1, 2 * ch - 1).a, 0);
    // Its sides carry the outline: a pixel of the line's colour on the way
    // from the side in.
    const int row = ch + ch / 2;
    bool outlined = false;
    for (int x = 3 * cw; x < middle; ++x)
      outlined = outlined || (p.at(x, row).a > 0 && is_line(p.at(x, row)));
    EXPECT_TRUE(outlined) << "tail row " << row;
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{"balloon.png"});
}

TEST_F(BalloonPictureToolTest, RefusesDamagedDescriptionsAndWritesNothing) {
  const look_t ok{16, 16, 12, 2, 1, 12, pixel_t{255, 255, 248, 255}, pixel_t{56, 60, 84, 255}};
  auto with = [&](auto change) {
    look_t l = ok;
    change(l);
    return describe(l);
  };
  const std::string good = describe(ok);
  struct case_t {
    const char* why;
    std::string text;
  };
  const case_t cases[] = {
      {"empty description", "# nothing\n"},
      {"unknown field", good + "shadow = 1\n"},
      {"field twice", good + "margin = 1\n"},
      {"no equals sign", good + "margin 1\n"},
      {"missing field", good.substr(0, good.find("line ="))},
      {"cell with one number", "cell = 16\n" + good.substr(good.find("corner_radius"))},
      {"cell too small", with([](look_t& l) { l.cell_width = 3, l.radius = 1, l.tail_width = 1; })},
      {"cell too large", with([](look_t& l) { l.cell_height = 257; })},
      {"no outline", with([](look_t& l) { l.outline = 0; })},
      {"negative margin", with([](look_t& l) { l.margin = -1; })},
      {"corner past its cell", with([](look_t& l) { l.radius = 16; })},
      {"outline fills the cell", with([](look_t& l) { l.radius = 4, l.outline = 15; })},
      {"tail wider than its cell", with([](look_t& l) { l.tail_width = 15; })},
      {"tail too thin", with([](look_t& l) { l.tail_width = 3; })},
      {"tail too thin for its outline", with([](look_t& l) { l.outline = 3, l.tail_width = 9; })},
      {"not a number",
       good.substr(0, good.find("margin =")) + "margin = one\n" + good.substr(good.find("tail_width"))},
  };
  for (const case_t& c : cases) {
    std::filesystem::remove(output());
    EXPECT_EQ(run(c.text), 1) << c.why;
    EXPECT_TRUE(leftovers().empty()) << c.why;
  }
  // A colour with three parts or a part past 255.
  EXPECT_EQ(run(good.substr(0, good.find("fill =")) + "fill = 1 2 3\nline = 1 2 3 4\n"), 1);
  EXPECT_EQ(run(good.substr(0, good.find("fill =")) + "fill = 1 2 3 256\nline = 1 2 3 4\n"), 1);
  EXPECT_TRUE(leftovers().empty());
  // The same description without the damage builds.
  EXPECT_EQ(run(good), 0);
}

// The built game folder's picture is the sample description's, and the
// balloons that load it draw a clean balloon from it.
using namespace plovik::balloon;

class SampleBalloonPictureTest : public balloon_test::balloon_fixture_t {
 protected:
  void SetUp() override {
    balloon_fixture_t::SetUp();
    open(false, 320, 240);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SceneRect = RECT{0, 0, 320, 240};
    GDIPLUS::Initialize();
  }
  void TearDown() override {
    balloon_fixture_t::TearDown();
    GDIPLUS::Shutdown();
    ResetAppGlobals();
  }
  static std::filesystem::path game() { return OSTRAWEN_GAME_FOLDER; }

  D3DCOLOR pixel(const std::vector<D3DCOLOR>& pixels, UINT width, LONG x, LONG y) {
    return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  }
};

TEST_F(SampleBalloonPictureTest, TheBuiltPictureMakesTextAndFramedBalloons) {
  const std::vector<uint8_t> png = read_bytes(game() / "bmp" / "balloon.png");
  ASSERT_FALSE(png.empty());
  image_t built;
  ASSERT_TRUE(decode(png, built));
  // The build drew it from the sample description.
  test_support::temp_folder_t temp("balloon-sample");
  ASSERT_TRUE(temp.made());
  const std::filesystem::path redrawn = temp.path() / "balloon.png";
  const std::string command = std::string("\"") + MAKE_CONTENT_TOOL + "\" balloon-picture \"" +
                              OSTRAWEN_CONTENT_SOURCES + "/balloon.txt\" \"" + redrawn.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_bytes(redrawn), png);
  // The positions below follow the sample's look: cells of 16, a one-pixel
  // margin and a two-pixel outline.
  ASSERT_EQ(built.width, 64);
  ASSERT_EQ(built.height, 64);

  install_frame_png(png);
  MessageFontHeight = 20;
  std::unique_ptr<CBalloon> text(CBalloon::CreateText(160, 200, "ab/cd", 1));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->font, nullptr);
  EXPECT_EQ(text->content_height, 2);
  EXPECT_EQ(text->box.bottom - text->box.top, 2 * text->line_height + 2 * 16);

  // A framed balloon 64 x 40 above the anchor (160, 200): box 96 x 88.
  std::unique_ptr<CBalloon> framed(CBalloon::CreateFramed(160, 200, 64, 40, nullptr, nullptr, 0));
  ASSERT_NE(framed, nullptr);
  const RECT box = framed->box;
  ASSERT_EQ(box.left, 112);
  ASSERT_EQ(box.bottom, 184);
  UINT width = 0;
  auto draw = [&]() {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    framed->Draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return back_buffer(&width);
  };
  std::vector<D3DCOLOR> pixels = draw();

  const pixel_t f = built.at(24, 24), l = built.at(24, 1);
  const D3DCOLOR fill = static_cast<D3DCOLOR>(f.r) << 16 | f.g << 8 | f.b;
  const D3DCOLOR line = static_cast<D3DCOLOR>(l.r) << 16 | l.g << 8 | l.b;
  ASSERT_NE(fill, line);
  const LONG mid_y = (box.top + box.bottom) / 2;
  EXPECT_EQ(pixel(pixels, width, (box.left + box.right) / 2, mid_y), fill);
  EXPECT_EQ(pixel(pixels, width, box.left + 40, box.top + 1), line);  // outline along the top
  EXPECT_EQ(pixel(pixels, width, box.left + 1, mid_y), line);         // and down the left side
  EXPECT_EQ(pixel(pixels, width, box.left, mid_y), 0u);               // nothing outside it
  EXPECT_EQ(pixel(pixels, width, box.left + 40, box.bottom - 2), line);
  // Under the tail the bottom outline is open, and the tail reaches the anchor.
  EXPECT_EQ(pixel(pixels, width, 160, box.bottom - 2), fill);
  EXPECT_NE(pixel(pixels, width, 160, 199), 0u);
  EXPECT_EQ(pixel(pixels, width, 160, 201), 0u);

  // Turned over above the box, the tail opens the top outline just as well.
  framed->flags |= kBalloonTailUp;
  pixels = draw();
  EXPECT_EQ(pixel(pixels, width, box.left + 40, box.top + 1), line);
  EXPECT_EQ(pixel(pixels, width, 160, box.top + 1), fill);
  EXPECT_EQ(pixel(pixels, width, 160, box.top + 2), fill);
  EXPECT_NE(pixel(pixels, width, 160, box.top - 16), 0u);
  EXPECT_EQ(pixel(pixels, width, 160, box.bottom - 2), line);
}

}  // namespace

#endif
