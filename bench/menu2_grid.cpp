// Frame cost of a grid menu scrolled one row per frame: a move that keeps the
// cursor's screen position (the view scrolls with it), then the whole draw
// (frame, bar, arrows, cursor and the visible cells with their texts) on the
// recording device. The cost should not depend on the item count.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/input/di_application.h"
#include "menu2/menu2.h"
#include "menu2/widgets.h"

namespace {

void BM_GridScrollFrame(benchmark::State& state) {
  const auto items = static_cast<int>(state.range(0));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!CreateD3DApplication()) return state.SkipWithError("no Direct3D");
  PresentParameters = DefaultPresentParameters();
  if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING))) return state.SkipWithError("no device");
  IDirect3DDevice9* device = g_D3DApp->device;
  const bool gdiplus = GDIPLUS::Initialize();
  DIApplication input;
  g_DIApplication = &input;
  {
    auto menu = std::make_shared<menu2::CMenu2>(D3DXVECTOR2(400, 100), D3DXVECTOR2(480, 480), nullptr);
    menu->SetColumnCount(2);
    for (int column = 0; column < 2; ++column) {
      menu->SetCurrentColumn(column);
      for (int i = 0; i < items; ++i)
        menu->AddItem(
            menu2::CMenu2Item(column == 0 ? 0 : menu2::kItemAlignRight, "item " + std::to_string(i)));
    }
    menu->SetCurrentColumn(0);
    menu2::GetRootWidgets().Sort();
    state.counters["font"] = menu->GetFont() ? 1 : 0;
    const int rows_in_view = menu->GetPageSize().row;
    menu->SetCursorCell(0, 0);
    for (auto _ : state) {
      if (menu->GetCursor().row + rows_in_view >= items) {
        menu->SetCursorCell(0, 0);
        menu->SetScroll({0, 0});
      }
      menu->DoAction(menu2::INPUT_SCROLL_DOWN, false, true);
      device->BeginScene();
      menu->DrawNow();
      device->EndScene();
    }
    state.counters["shown_row"] = menu->GetGeometry().first_row;
  }
  g_DIApplication = nullptr;
  D3DFont::ReleaseAll();
  if (gdiplus) GDIPLUS::Shutdown();
  DestroyD3DApplication();
}
BENCHMARK(BM_GridScrollFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
