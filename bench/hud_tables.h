// The tables and pictures the heads-up display figures draw with, made in
// memory for the run: "btImage" rows (each a 32 x 16 cell of one sheet, the
// turn bar's back and fill 200 pixels wide), "btChCode" digits for the
// panels' image fonts, "btActor" rows of sprite figures, written into a pak
// archive in a folder of the run's own; and a white picture in the texture
// cache under each path the widgets load.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "data/bt_image.h"
#include "data/records.h"
#include "data/tables.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "recorded_sprites.h"
#include "widget/image_text.h"

// The tests' archive writer, built into the program.
#include "../tests/support/archive_writer.cpp"

namespace bench_hud {

// The player's and the valets' figure, and the sprite its portrait shows.
constexpr int32_t kActor = 7;
constexpr int32_t kCharacter = 12;
constexpr char kSheet[] = "battle\\hud";
constexpr char kPortrait[] = "battle\\ch012";
// The image fonts the panels use, and the picture every digit shows.
constexpr int32_t kFonts[] = {2, 3, 4, 5, 6, 7};
constexpr int32_t kDigitImage = 1004;
// The pictures of the panels.
constexpr int32_t kImages[] = {1000, 1003, 1004, 1100, 1101, 1103, 1105, 1107, 1108, 1109, 1110, 1200,
                               1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1231, 1232, 1233, 1234};

inline std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

template <class Layout>
std::string record(int32_t id) {
  std::string bytes(Layout::size, '\0');
  plovik::layout::write(reinterpret_cast<uint8_t*>(bytes.data()), plovik::data::id_layout::id, id);
  return bytes;
}

inline std::string fld1(const std::string& body, size_t record_size, size_t count) {
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(static_cast<uint32_t>(record_size)) +
         u32(static_cast<uint32_t>(count)) + body;
}

inline std::string image_table(std::span<const int32_t> images) {
  using L = plovik::data::image_layout;
  namespace layout = plovik::layout;
  std::string body;
  for (int32_t id : images) {
    std::string r = record<L>(id);
    auto* p = reinterpret_cast<uint8_t*>(r.data());
    const float width = id == 1232 || id == 1234 ? 200.0f : 32.0f;
    layout::write(p, L::anchor_x, 0.0f);
    layout::write(p, L::anchor_y, 0.0f);
    layout::write(p, L::left, 0.0f);
    layout::write(p, L::top, 0.0f);
    layout::write(p, L::right, width);
    layout::write(p, L::bottom, 16.0f);
    layout::write(p, L::file, kSheet);
    body += r;
  }
  return fld1(body, L::size, images.size());
}

// Two rows a font: digits 0 to 5, then 6 to 9.
inline std::string glyph_table() {
  using L = plovik::data::chcode_layout;
  namespace layout = plovik::layout;
  std::string body;
  size_t rows = 0;
  for (int32_t font : kFonts) {
    for (uint32_t first : {0u, 6u}) {
      std::string r = record<L>(font);
      auto* p = reinterpret_cast<uint8_t*>(r.data());
      for (uint32_t code = first; code < first + L::kEntries && code < 10; ++code) {
        const size_t i = code - first;
        layout::write(p, L::code, code, i);
        layout::write(p, L::image_id, kDigitImage, i);
        layout::write(p, L::advance, 12.0f, i);
        layout::write(p, L::width, 12.0f, i);
      }
      body += r;
      ++rows;
    }
  }
  return fld1(body, L::size, rows);
}

// Sprite figures showing kCharacter. One row is a table of fixed records
// ("FLD0"), more are a counted one.
inline std::string actor_table(std::span<const int32_t> actors) {
  using L = plovik::data::actor_layout;
  std::string body;
  for (int32_t id : actors) {
    std::string r = record<L>(id);
    auto* p = reinterpret_cast<uint8_t*>(r.data());
    plovik::layout::write(p, L::figure_kind, int32_t{'S'});
    plovik::layout::write(p, L::sprite, kCharacter);
    body += r;
  }
  if (actors.size() == 1) return "FLD0" + u32(static_cast<uint32_t>(8 + body.size())) + body;
  return fld1(body, L::size, actors.size());
}

// A 32-bit BMP file of opaque white pixels.
inline std::string white_bitmap(uint32_t width, uint32_t height) {
  const uint32_t pixels = width * height * 4;
  std::string file = "BM" + u32(54 + pixels) + u32(0) + u32(54);
  file += u32(40) + u32(width) + u32(height) + std::string("\x01\x00\x20\x00", 4) + u32(0) + u32(pixels) +
          u32(2835) + u32(2835) + u32(0) + u32(0);
  file.append(pixels, '\xFF');
  return file;
}

// The tables mounted and the pictures cached while it lives (the recording
// device opened first); everything read from them is forgotten when it goes.
class mounted_tables_t {
 public:
  mounted_tables_t(std::span<const int32_t> images, std::span<const int32_t> actors) {
    namespace fs = std::filesystem;
    bench_sprites::open_recording_device();
    LogEnabled = 0;
    std::string pattern = (fs::temp_directory_path() / "hud-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    SetArchiveBaseFolder(nullptr);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btImage.dat", image_table(images));
    pak.add_file("data\\btChCode.dat", glyph_table());
    pak.add_file("data\\btActor.dat", actor_table(actors));
    const std::string path = (fs::path(folder_) / "hud.pak").string();
    test_support::write_bytes(path, pak.build());
    OpenPakArchive(::platform::game_path_from_os(path).c_str(), nullptr);
    plovik::data::reset_all_tables();
    ::drop_widget_tables();
    plovik::widget::forget_glyph_tables();
    for (const char* name : {kSheet, kPortrait}) add_picture(name);
  }
  ~mounted_tables_t() {
    for (D3DTexture* t : pictures_) t->Release();
    plovik::widget::forget_glyph_tables();
    ::drop_widget_tables();
    plovik::data::reset_all_tables();
    UnmountPakArchives();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  mounted_tables_t(const mounted_tables_t&) = delete;
  mounted_tables_t& operator=(const mounted_tables_t&) = delete;

 private:
  // A small picture in the texture cache under the path the widgets load,
  // so every widget finds it there as it finds a loaded picture in play.
  void add_picture(const char* name) {
    const std::string bytes = white_bitmap(256, 64);
    D3DTexture* texture = nullptr;
    if (FAILED(CreateD3DTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture,
                                          D3DFMT_A8R8G8B8)) ||
        !texture)
      return;
    ReplaceOwnedText(texture->path, GetResourcePath(RESOURCE_FOLDER::PICTURE, std::string(name)));
    pictures_.push_back(texture);
  }

  std::string folder_;
  std::vector<D3DTexture*> pictures_;
};

}  // namespace bench_hud
