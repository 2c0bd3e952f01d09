// One page of the save and load menus: ten cells built from the slot table
// and their thumbnail files (read, checked, decoded into textures on the
// recording device); and one frame of the open save menu (advance and draw of
// the toolkit's root) on the recording device; both beside the 16.7 ms frame
// budget.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu2/widgets.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"
#include "system/saveload/save_load_cell.h"
#include "system/saveload/save_menus.h"

namespace {

namespace fs = std::filesystem;
// About 0.0167 s. It is only reported as budget_ms beside the measured median; a slower run is not
// treated as a failure.
constexpr double kFrameBudget = 1.0 / 60;

struct bench_home_t {
  bench_home_t() {
    std::string pattern = (fs::temp_directory_path() / "cells-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    setenv("HOME", path.c_str(), 1);
    // By the XDG convention a set XDG_CONFIG_HOME wins over a folder derived from HOME, so it is
    // cleared too. Both variables are settled before the folder tables are set.
    unsetenv("XDG_CONFIG_HOME");
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  }
  ~bench_home_t() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// A 256 x 144 24-bit bitmap, as the snapshot gives.
std::vector<uint8_t> snapshot_bitmap() {
  // Bitmap rows are padded to a multiple of 4 bytes. At 256 pixels a row takes 768 bytes and needs
  // no padding, so the plain product 110592 is right; a width such as 255 would need padding added
  // here.
  const uint32_t width = 256, height = 144, pixels = width * height * 3;
  std::vector<uint8_t> b(54 + pixels, 0);
  // Writes v low byte first whatever the host's byte order: 54 at offset 10 becomes the bytes 54,
  // 0, 0, 0.
  auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()));
  // Pixel data starts at 54, after the 14-byte file header and the 40-byte info header whose own
  // size goes in at 14.
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  // Planes and bits per pixel are 16-bit fields; their high bytes stay 0 from the vector's fill.
  b[26] = 1;
  b[28] = 24;
  // Gives the pixels varying bytes instead of one flat colour: i = 54 gives 239, 55 gives 243, and
  // 58 gives 256, which wraps to 0.
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31 / 7);
  return b;
}

// Slots [first, first + 10) used, each with its thumbnail file; false when a
// file could not be written.
bool fill_page_of_slots(int32_t first) {
  const std::vector<uint8_t> bitmap = snapshot_bitmap();
  for (int32_t slot = first; slot < first + 10; ++slot) {
    if (WriteThumbnailFile(SlotThumbnailPath(slot).c_str(), bitmap, slot, false,
                           "a caption long enough to be cut to the room of its line") != 0)
      return false;
    SaveSlotHeader& h = save_slot_table()[static_cast<size_t>(slot)];
    // The entry is reset before the title and the used mark are set, so the reset cannot undo
    // them.
    ResetSlotEntry(h);
    SetField(h.header.title, "Chapter 3");
    h.used = 1;
  }
  return true;
}

// Times only the building of the cells, through a source that answers from memory; the thumbnail
// files are the disk input prepared here. Setup and teardown are complete within one call because
// the library may call the function again with a larger iteration count until the minimum time is
// reached.
void BM_SaveLoadPageOfTenCells(benchmark::State& state) {
  bench_home_t home;
  // The last argument 0 keeps a video driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!CreateD3DApplication()) return state.SkipWithError("no Direct3D");
  PresentParameters = DefaultPresentParameters();
  if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING))) return state.SkipWithError("no device");
  ResetSaveSlotState();
  if (!fill_page_of_slots(10)) return state.SkipWithError("thumbnail not written");
  const save_load_layout_t layout = MakeSaveLoadLayout({});
  save_load_cell_source_t source;
  // Headers come from the slot table filled above, since only thumbnail files were written for
  // these slots. Reading slot files is therefore no part of the figure.
  source.read_header = [](int32_t slot, SaveSlotHeader& h) {
    h = save_slot_table()[static_cast<size_t>(slot)];
    return h.used != 0;
  };
  source.enabled = [](int32_t, const SaveSlotHeader& h, bool) { return h.used != 0; };
  // Text measuring at ten pixels a byte (the font's own measure is timed elsewhere).
  source.measure = [](int32_t, std::string_view t) { return SIZE{static_cast<LONG>(t.size() * 10), 16}; };
  std::vector<save_load_cell_t> page;
  // Room for all ten cells up front, so no push_back moves cells to a larger buffer inside the
  // timed part.
  page.reserve(10);
  std::vector<double> seconds;
  for (auto _ : state) {
    // The previous round's cells are destroyed before the clock starts, which keeps their release
    // out of the time.
    page.clear();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t slot = 10; slot < 20; ++slot)
      page.push_back(BuildSaveLoadCell(layout, slot, kCellPlain, source));
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Checked after the clock has stopped. Without it, cells built with no thumbnail would give a
    // fast but meaningless figure.
    if (!page.front().thumbnail) return state.SkipWithError("no thumbnail read");
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  // The last cells and their thumbnails must go before the Direct3D application is destroyed
  // below.
  page.clear();
  std::sort(seconds.begin(), seconds.end());
  // The upper middle of the sorted times: with 4 rounds this is index 2, the third smallest.
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  ResetSaveSlotState();
  DestroyD3DApplication();
}
BENCHMARK(BM_SaveLoadPageOfTenCells)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Opens the real save menu over slots 0 to 9 and times whole frames of it, after untimed frames
// have settled its cells and glyphs.
void BM_SaveMenuFrame(benchmark::State& state) {
  bench_home_t home;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!CreateD3DApplication()) return state.SkipWithError("no Direct3D");
  PresentParameters = DefaultPresentParameters();
  if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING))) return state.SkipWithError("no device");
  // The cells' texts need real fonts (IPA Gothic through the font presets).
  if (!GDIPLUS::Initialize()) return state.SkipWithError("no font system");
  ScreenWidth = 1280;
  ScreenHeight = 720;
  SceneScale = 1.0;
  ResetSaveSlotState();
  if (!fill_page_of_slots(0)) return state.SkipWithError("thumbnail not written");
  auto& services = save_load_services();
  services.play_sound = [](const char*) {};
  services.update_slot_menu = [] {};
  if (!open_save_menu(true, false)) return state.SkipWithError("menu refused");
  IDirect3DDevice9* device = g_D3DApp->device;
  menu2::CWidgets& root = menu2::GetRootWidgets();
  // One frame in the order the toolkit is driven here: advance by a fixed 1/60 s, draw, then step
  // the frame numbers. The fixed step makes the menu's progress independent of how long a frame
  // really took.
  auto frame = [&] {
    device->BeginScene();
    menu2::AdvanceAll(root, 1.0 / 60);
    menu2::CWidgets::DrawAll(root);
    root.AdvanceFrameNumbers();
    device->EndScene();
  };
  // The first frames build the cells and fill the glyph pages.
  for (int i = 0; i < 30; ++i) frame();
  const auto* menu = dynamic_cast<const save_load_menu2_t*>(toplevel_menus().front().get());
  // The tests run left to right, so each pointer is known to be set before the next one is used.
  if (!menu || !menu->page_grid(menu->current_page()) ||
      !menu->page_grid(menu->current_page())->GetFontHolder())
    return state.SkipWithError("no font: the cells' texts would not be drawn");
  std::vector<double> seconds;
  for (auto _ : state) {
    // Emptied before the clock starts, so clearing is not timed and the record holds one frame's
    // calls at most. The count reported at the end is thus that of the last frame, not a sum over
    // 3000.
    platform::d3d9::clear_recorded_calls(device);
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["device_calls_per_frame"] =
      static_cast<double>(platform::d3d9::recorded_calls(device).size());
  // Teardown runs from users to what they use: menus first, then services and slots, fonts before
  // the font system, and the device last.
  close_all_toplevel_menus();
  reset_save_load_services();
  ResetSaveSlotState();
  D3DFont::ReleaseAll();
  GDIPLUS::Shutdown();
  DestroyD3DApplication();
}
BENCHMARK(BM_SaveMenuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
