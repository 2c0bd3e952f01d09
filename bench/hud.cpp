// The battle screen's heads-up display under way: the player, MP, TP and
// floor panels, three valet panels (one in its own-display look, with the
// turn bar) and the DP panel, advanced and drawn each frame on the recording
// device, at rest and while their numbers count toward new values. The
// yardstick is the same pictures, numbers and gauges drawn bare by the widget
// set in one plain draw group, its counting numbers changed as often. Tables
// and pictures are made in memory for the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/floor_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/tp_drawer.h"
#include "battle/interface/panels/valet_relocater.h"
#include "battle/interface/panels/vl_drawer.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "core/general/has_children.h"
#include "data/bt_image.h"
#include "data/records.h"
#include "data/tables.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "plib/resource_path.h"
#include "recorded_sprites.h"
#include "widget/image_box.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"
#include "widget/image_text.h"

// The tests' archive writer, built into this program.
#include "../tests/support/archive_writer.cpp"

using bench::allocations;

namespace {

using namespace plovik;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;
// Every 30 frames the numbers get new targets, so counters are running.
constexpr int kFramesPerChange = 30;
// Five messages of a battle's length (the texts' code page does not matter
// to the cost).
constexpr const char* kLogLines[] = {"The kobold attacks!", "Hinata takes 12 damage!", "Hinata attacks!",
                                     "The kobold takes 18 damage!", "The kobold falls! 8 experience points."};
constexpr int32_t kActor = 7;
constexpr int32_t kCharacter = 12;
constexpr char kSheet[] = "battle\\hud";
constexpr char kPortrait[] = "battle\\ch012";
// The image fonts the panels use, and the picture every digit shows.
constexpr int32_t kFonts[] = {2, 3, 4, 5, 6, 7};
constexpr int32_t kDigitImage = 1004;
// The pictures of the display, each a 32 x 16 cell of one sheet; the turn
// bar's back and fill are 200 pixels wide.
constexpr int32_t kImages[] = {1000, 1003, 1004, 1100, 1101, 1103, 1105, 1107, 1108, 1109, 1110, 1200,
                               1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1231, 1232, 1233, 1234};

std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

template <class Layout>
std::string record(int32_t id) {
  std::string bytes(Layout::size, '\0');
  layout::write(reinterpret_cast<uint8_t*>(bytes.data()), data::id_layout::id, id);
  return bytes;
}

std::string fld1(const std::string& body, size_t record_size, size_t count) {
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(static_cast<uint32_t>(record_size)) +
         u32(static_cast<uint32_t>(count)) + body;
}

std::string image_table() {
  using L = data::image_layout;
  std::string body;
  for (int32_t id : kImages) {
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
  return fld1(body, L::size, std::size(kImages));
}

// Two rows a font: digits 0 to 5, then 6 to 9.
std::string glyph_table() {
  using L = data::chcode_layout;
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

std::string actor_table() {
  using L = data::actor_layout;
  std::string r = record<L>(kActor);
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  layout::write(p, L::figure_kind, int32_t{'S'});
  layout::write(p, L::sprite, kCharacter);
  return "FLD0" + u32(static_cast<uint32_t>(8 + r.size())) + r;
}

// A 32-bit BMP file of opaque white pixels.
std::string white_bitmap(uint32_t width, uint32_t height) {
  const uint32_t pixels = width * height * 4;
  std::string file = "BM" + u32(54 + pixels) + u32(0) + u32(54);
  file += u32(40) + u32(width) + u32(height) + std::string("\x01\x00\x20\x00", 4) + u32(0) + u32(pixels) +
          u32(2835) + u32(2835) + u32(0) + u32(0);
  file.append(pixels, '\xFF');
  return file;
}

struct scene_t {
  explicit scene_t(bool counting) : counting(counting) {
    bench_sprites::open_recording_device();
    LogEnabled = 0;
    mount_tables();
    for (const char* name : {kSheet, kPortrait}) add_picture(name);

    core = pre_shared::make_pre_shared<core::core_t>(nullptr, nullptr);
    // The cockpit without a screen body: the relocater only needs its core
    // and its panel lists.
    cockpit = std::make_shared<Interface::cockpit_t>(nullptr);
    cockpit->core = core.get();
    player = pre_shared::make_pre_shared<Interface::pc_drawer_t>(core.get(), kActor, 12, 320.0, 400.0, true);
    mp = pre_shared::make_pre_shared<Interface::mp_drawer_t>(core.get(), 3, 8, true);
    tp = pre_shared::make_pre_shared<Interface::tp_drawer_t>(core.get(), 40, 100, 0, true);
    floor = pre_shared::make_pre_shared<Interface::floor_drawer_t>(core.get(), 7, true);
    for (Interface::unit_id_t unit : {1u, 2u, 3u}) {
      auto valet = pre_shared::make_pre_shared<Interface::vl_drawer_t>(core.get(), kActor, 5, true, 20, 300,
                                                                       80.0, 120.0);
      if (unit != 3) valet->set_own_display(false, false);
      cockpit->valet_panels[unit] = valet;
      valets.push_back(std::move(valet));
    }
    cockpit->dp_value = 25;
    Interface::relocate_valet_panels(*cockpit, true);
    dp = cockpit->dp_panel.lock();
    // The message log with five lines, held while the scene lives so they
    // neither drift nor fade between frames.
    for (int i = 0; i < 5; ++i) cockpit->add_log_line(kLogLines[i], log_owner);

    build_plain();
    for (int i = 0; i < 10; ++i) {
      hud_frame();
      plain_frame();
    }
    bench_sprites::drain_draws();
  }
  ~scene_t() {
    plain_widgets.clear();
    valets.clear();
    dp.reset();
    player.reset();
    mp.reset();
    tp.reset();
    floor.reset();
    cockpit.reset();
    core.reset();
    for (D3DTexture* t : pictures) t->Release();
    widget::forget_glyph_tables();
    drop_widget_tables();
    data::reset_all_tables();
    UnmountPakArchives();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void mount_tables() {
    std::string pattern = (fs::temp_directory_path() / "hud-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    SetArchiveBaseFolder(nullptr);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btImage.dat", image_table());
    pak.add_file("data\\btChCode.dat", glyph_table());
    pak.add_file("data\\btActor.dat", actor_table());
    const std::string path = (fs::path(folder) / "hud.pak").string();
    test_support::write_bytes(path, pak.build());
    OpenPakArchive(::platform::game_path_from_os(path).c_str(), nullptr);
    data::reset_all_tables();
    drop_widget_tables();
    widget::forget_glyph_tables();
  }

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
    pictures.push_back(texture);
  }

  // What the display shows, as bare widgets at the same places: pictures,
  // numbers and gauges of each panel, the portraits as pictures.
  void build_plain() {
    auto picture = [&](int32_t id, float x, float y) {
      plain_widgets.push_back(
          plain.add(std::make_shared<widget::image_box_t>(id, D3DXVECTOR2(x, y), 1.0, 1.0f)));
    };
    auto number = [&](int32_t font, float x, float y, int32_t value, bool counts = false) {
      auto text = std::make_shared<widget::image_text_t>(font, D3DXVECTOR2(x, y), 1.0, 1.0f);
      text->set_number(value);
      plain_widgets.push_back(plain.add(text));
      if (counts) plain_counting.push_back(text);
    };
    auto gauge = [&](int32_t id, float x, float y, double value, double maximum) {
      auto g = std::make_shared<widget::image_gauge_t>(id, widget::kRight, D3DXVECTOR2(x, y), 1.0f, 1.0);
      g->set_range({0.0, maximum}).set_value(value);
      plain_widgets.push_back(plain.add(g));
    };
    // Player: base, portrait, level, HP.
    picture(1100, 0, 10);
    picture(1100, 0, 10);
    picture(1000, 40, 37);
    number(2, 40, 37, 12);
    number(4, 193, 34, 400);
    number(3, 193, 34, 320, true);
    // MP: base and eight pips.
    picture(1101, 280, 10);
    for (int32_t i = 0; i < 8; ++i) picture(i < 3 ? 1004 : 1003, 280.0f + 76 + 12 * i, i % 2 ? 31.0f : 19.0f);
    // TP and floor.
    picture(1103, 1280, 10);
    number(5, 1242, 34, 40, true);
    picture(1105, 1280, 50);
    number(6, 1242, 74, 7);
    // Two valets in the normal look, one with the turn bar.
    for (float y : {78.0f, 104.0f}) {
      picture(1109, 0, y);
      picture(1109, 0, y);
      picture(1000, 38, y + 23);
      number(2, 38, y + 22, 5);
      number(7, 114, y + 19, 120);
      number(4, 114, y + 19, 80, true);
    }
    picture(1110, 0, 130);
    picture(1110, 0, 130);
    gauge(1232, 68, 143, 150, 200);
    picture(1231, 68, 143);
    picture(1233, 218, 143);
    gauge(1234, 68, 143, 20, 400);
    // The log's band and its five lines.
    plain_widgets.push_back(plain.add(std::make_shared<widget::gradation_box_t>(
        widget::rect_t{0.0f, 576.0f, 1280.0f, 720.0f}, widget::kUp, 0x80000000u, 0x00000000u, 1.0, 24.0f)));
    for (int i = 0; i < 5; ++i) {
      auto line = std::make_shared<widget::font_text_t>(20, D3DXVECTOR2(0.0f, 720.0f - 24.0f * (4 - i)),
                                                        0xFFFFFFFFu, 1.0);
      line->set_text("%s", kLogLines[i]);
      plain_widgets.push_back(plain.add(line));
    }
    // DP: base, segment, overlay, number.
    picture(1107, 0, 50);
    gauge(1203, 65, 66, 25, 100);
    picture(1200, 65, 66);
    number(2, 100, 65, 25, true);
  }

  // Input-free frame: new targets now and then, advance, draw.
  void hud_frame() {
    if (counting && ++frame % kFramesPerChange == 0) change_numbers(frame / kFramesPerChange % 2 == 0);
    core->advancers->advance_all(state);
    const draw::state_t root(draw::root);
    core->draws->predraw_all(root);
    core->draws->draw_all(root);
  }
  // The numbers that count in the display change every frame here.
  void plain_frame() {
    if (counting) {
      ++plain_frame_count;
      for (const auto& text : plain_counting) text->set_number(100 + plain_frame_count % 2);
    }
    const draw::state_t root(draw::root);
    plain.predraw_all(root);
    plain.draw_all(root);
  }

  void change_numbers(bool high) {
    if (player->set_hp(high ? 380 : 120, 400, false)) player->redraw_hp();
    tp->set_tp(high ? 90 : 10, 100);
    for (const auto& valet : valets) {
      if (valet->set_hp(high ? 110 : 30, 120, false)) valet->build_hp(false);
      valet->set_turns(high ? 250 : 50, 300, false);
    }
    if (dp && dp->counter.set(dp->shown_value(high ? 90 : 10), false)) dp->redraw();
  }

  std::string folder;
  std::vector<D3DTexture*> pictures;
  const std::shared_ptr<int> log_owner = std::make_shared<int>(0);
  std::shared_ptr<core::core_t> core;
  std::shared_ptr<Interface::cockpit_t> cockpit;
  std::shared_ptr<Interface::pc_drawer_t> player;
  std::shared_ptr<Interface::mp_drawer_t> mp;
  std::shared_ptr<Interface::tp_drawer_t> tp;
  std::shared_ptr<Interface::floor_drawer_t> floor;
  std::vector<std::shared_ptr<Interface::vl_drawer_t>> valets;
  std::shared_ptr<Interface::dp_drawer_t> dp;
  draw::container_t plain;
  std::vector<std::shared_ptr<draw::node_t>> plain_widgets;
  std::vector<std::shared_ptr<widget::image_text_t>> plain_counting;
  const bool counting;
  int plain_frame_count = 0;
  const inputter::state_t state = bench_sprites::frame_state(kFrame);
  int frame = 0;
};

void hud_frames(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  uint64_t frames = 0, allocated = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.hud_frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    draws += static_cast<uint64_t>(bench_sprites::drain_draws());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
}

void plain_frames(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench_sprites::time_frames(state, [&] { scene.plain_frame(); });
}

// Both alternately, one frame of each a round: ratio = display / bare widgets
// (CPU time: cpu_ratio_median).
void hud_versus_plain(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench::paired_rounds(
      state, "plain", [&] { scene.hud_frame(); }, [&] { scene.plain_frame(); },
      [] { bench_sprites::drain_draws(); }, [] { bench_sprites::drain_draws(); });
}

void BM_HudFrame_AtRest(benchmark::State& state) { hud_frames(state, false); }
void BM_HudFrame_Counting(benchmark::State& state) { hud_frames(state, true); }
void BM_PlainHudWidgets_AtRest(benchmark::State& state) { plain_frames(state, false); }
void BM_PlainHudWidgets_Counting(benchmark::State& state) { plain_frames(state, true); }
void BM_Hud_VersusPlainWidgets_AtRest(benchmark::State& state) { hud_versus_plain(state, false); }
void BM_Hud_VersusPlainWidgets_Counting(benchmark::State& state) { hud_versus_plain(state, true); }
BENCHMARK(BM_HudFrame_AtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrame_Counting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHudWidgets_AtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHudWidgets_Counting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hud_VersusPlainWidgets_AtRest)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_Hud_VersusPlainWidgets_Counting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
