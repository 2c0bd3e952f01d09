// One frame of the floor's grid overlays on the recording backend: the grid
// lines of a generated 60 x 48 floor and 50 cell-mark overlays of eight cells
// each, projected once for the frame and drawn by their drawers; beside it a
// plain loop projecting the same world points with the same matrix into a
// kept buffer (the least any drawing of them costs). Counters: both sides'
// milliseconds per frame and their ratio (paired rounds), the draw calls per
// drawer with something on the scene, heap allocations per frame, the points,
// the strips on the scene and the load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "core/general/draw_state.h"
#include "core/layer3d/published_frame.h"
#include "framework/graphics/d3d_application.h"
#include "load_average.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "stratum/grid/stratum.h"
#include "stratum/overlay/line_overlays.h"
#include "stratum/source/map_fill.h"

namespace {

using plovik::stratum::grid_point_t;
using plovik::stratum::implement_t;

constexpr int kMarkOverlays = 50;
constexpr int kCellsPerMark = 8;
constexpr UINT kWidth = 1280, kHeight = 720;

struct scene_t {
  scene_t() {
    LogEnabled = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    InstallFolderTables();
    CreateD3DApplication();
    PresentParameters = DefaultPresentParameters();
    g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL);
    device = g_D3DApp->device;

    // 5 x 4 blocks of 12 cells.
    const ROGUE::RogueParam param{5, 4, 1, 1, 2, 2, 6, 9, 12, 12, 12, 12, 5, 4};
    if (!stratum->build(draws, advancers,
                        plovik::stratum::rogue_fill(param, {0xDEADBEEF, 0xCAFEF00D, 0x8BADF00D, 0x0D15EA5E})))
      std::abort();
    implement_t& floor = *stratum->implementation();
    grid = floor.grid_lines();
    // Marks on the 80 open cells nearest the floor's middle; the camera looks
    // at the nearest.
    std::vector<grid_point_t> open;
    const int w = static_cast<int>(floor.width), h = static_cast<int>(floor.height);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (floor.grid().at(x, y).open) open.push_back({x, y});
    if (open.empty()) std::abort();
    const auto distance = [w, h](grid_point_t p) {
      return (2 * p.x - w) * (2 * p.x - w) + (2 * p.y - h) * (2 * p.y - h);
    };
    std::sort(open.begin(), open.end(),
              [&](grid_point_t a, grid_point_t b) { return distance(a) < distance(b); });
    open.resize(std::min<size_t>(open.size(), 80));
    for (int m = 0; m < kMarkOverlays; ++m) {
      std::vector<grid_point_t> cells;
      for (int c = 0; c < kCellsPerMark; ++c)
        cells.push_back(open[static_cast<size_t>(m * 7 + c * 13) % open.size()]);
      marks.push_back(floor.cell_marks(cells, 0xFFFF8000u));
    }
    drawers = 2 * (1 + kMarkOverlays);
    for (const auto& p : *grid->points) world.push_back(p);
    for (const auto& mark : marks)
      for (const auto& p : *mark->points) world.push_back(p);

    D3DXMATRIX view, projection;
    const D3DXVECTOR3 at = plovik::stratum::world_of_point(open[0]);
    const D3DXVECTOR3 eye(at.x, 45, at.z - 35), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 16.0f / 9.0f, 1.0f, 1000.0f);
    D3DXMatrixMultiply(&view_projection, &view, &projection);
  }
  ~scene_t() {
    marks.clear();
    grid.reset();
    stratum.reset();  // the radar textures go before the device
    DestroyD3DApplication();
  }

  // The frame as the core draws it: the 3-D layer publishes, then the
  // overlays' drawers draw in priority order.
  void frame() {
    platform::d3d9::clear_recorded_calls(device);
    plovik::core::layer3d::publish_frame(view_projection, viewport);
    plovik::draw::state_t state(plovik::draw::root);
    draws.draw_all(state);
  }

  // The peer: the same points through the same matrix into a kept buffer.
  void project_plain() {
    const D3DXMATRIX& m = view_projection;
    const float hw = kWidth * 0.5f, hh = kHeight * 0.5f;
    projected.resize(world.size());
    for (size_t i = 0; i < world.size(); ++i) {
      const D3DXVECTOR3& p = world[i];
      const float rhw = 1.0f / (p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44);
      projected[i] = D3DXVECTOR3((1.0f + (p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41) * rhw) * hw,
                                 (1.0f - (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42) * rhw) * hh,
                                 (p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43) * rhw);
    }
    benchmark::DoNotOptimize(projected.data());
  }

  IDirect3DDevice9* device = nullptr;
  plovik::draw::container_t draws;
  plovik::advancer::container_t advancers;
  std::unique_ptr<plovik::stratum::stratum_t> stratum = std::make_unique<plovik::stratum::stratum_t>();
  std::shared_ptr<implement_t::grid_line_t> grid;
  std::vector<std::shared_ptr<implement_t::raw_grid_pts_t>> marks;
  size_t drawers = 0;
  std::vector<D3DXVECTOR3> world, projected;
  D3DXMATRIX view_projection;
  D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
};

void BM_GridOverlaysFrame(benchmark::State& state) {
  scene_t s;
  for (int i = 0; i < 5; ++i) s.frame();  // buffers at size
  s.frame();
  size_t draw_calls = 0;
  for (const auto& c : platform::d3d9::recorded_calls(s.device))
    draw_calls += c.call == platform::d3d9::call_t::draw_primitive_up;
  size_t visible_strips = s.grid->visible.size();
  size_t drawing = s.grid->visible.empty() ? 0 : 2;  // drawers with something on the scene
  for (const auto& mark : s.marks) {
    visible_strips += mark->visible.size();
    drawing += mark->visible.empty() ? 0 : 2;
  }
  bench::compare_alternately(
      state,
      [&s] {
        s.frame();
        return -1.0;
      },
      [&s] {
        s.project_plain();
        return -1.0;
      },
      20);
  state.counters["allocs_per_frame"] = bench::allocations_per_call(50, [&] { s.frame(); });
  state.counters["draws_per_drawer"] =
      drawing ? static_cast<double>(draw_calls) / static_cast<double>(drawing) : 0.0;
  state.counters["drawers"] = static_cast<double>(s.drawers);
  state.counters["drawers_drawing"] = static_cast<double>(drawing);
  state.counters["points"] = static_cast<double>(s.world.size());
  state.counters["grid_strips"] = static_cast<double>(s.grid->strip_count());
  state.counters["visible_strips"] = static_cast<double>(visible_strips);
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_GridOverlaysFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
