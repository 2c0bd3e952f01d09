// A walker of radius 0.1 walking a circle over a flat grid of walkable faces
// (the argument: cells a side, two faces a cell), beside a brute-force step
// that looks for the floor and the nearest wall against every face. Ours
// floods only the faces near the move, so its cost per step should stay flat
// as the grid grows while the brute force grows with it. Counters: steps a
// second for ours.
//
// Run headless: SDL_VIDEODRIVER=offscreen.
#include "field/collision/collision.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "plib/log.h"

namespace {

bool open_device() {
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    return SUCCEEDED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL));
  }();
  return opened;
}

// A flat grid of cells x cells unit squares, as .x text.
std::string grid_x(int cells) {
  const int side = cells + 1;
  std::string x = "xof 0303txt 0032\nMesh grid {\n" + std::to_string(side * side) + ";\n";
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      x += std::to_string(i) + ";0;" + std::to_string(j) + (i + 1 == side && j + 1 == side ? ";;\n" : ";,\n");
  const int faces = cells * cells * 2;
  x += std::to_string(faces) + ";\n";
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int a = j * side + i, b = (j + 1) * side + i, c = b + 1, d = a + 1;
      const bool last = i + 1 == cells && j + 1 == cells;
      x += "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ";,\n";
      x += "3;" + std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(d) +
           (last ? ";;\n" : ";,\n");
    }
  x += "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n}\n";
  return x;
}

void BM_CollisionMoveStep(benchmark::State& state) {
  LogEnabled = 0;
  if (!open_device()) {
    state.SkipWithError("no device");
    return;
  }
  const int cells = static_cast<int>(state.range(0));
  const std::string x = grid_x(cells);
  Collision* c = nullptr;
  if (FAILED(Collision_LoadFromMemory(&c, x.data(), static_cast<DWORD>(x.size()), "grid.x"))) {
    state.SkipWithError("the grid did not load");
    return;
  }
  const float centre = cells * 0.5f;
  CollisionWalker walker{{0, 0, 0}, 0.1f, 4.0f, -1};
  Collision_Place(c, &walker, D3DXVECTOR3(centre + 3.0f, 0, centre));
  CollisionWalker peer = walker;
  int step = 0;
  auto direction = [&step] {
    const float a = static_cast<float>(step++) * 0.03f;
    return D3DXVECTOR3(-std::sin(a) * 0.09f, 0.0f, std::cos(a) * 0.09f);
  };
  const int calls = 200;
  bench::compare_alternately(
      state,
      [&] {
        benchmark::DoNotOptimize(Collision_MoveStep(c, &walker, direction()));
        return -1.0;
      },
      [&] {
        // Every face: the floor under the walker and the nearest wall.
        peer.position += direction();
        D3DXVECTOR3 wall;
        float d2 = 0;
        benchmark::DoNotOptimize(Collision_FloorUnder(c, peer));
        benchmark::DoNotOptimize(Collision_NearestOutlinePoint(c, &wall, &d2, peer));
        return -1.0;
      },
      calls);
  state.counters["steps_per_s"] = state.counters["ours_ms"] > 0 ? 1e3 / state.counters["ours_ms"] : 0;
  state.counters["faces"] = c->FaceCount();
  Collision_Release(nullptr);
}
BENCHMARK(BM_CollisionMoveStep)->Arg(32)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
