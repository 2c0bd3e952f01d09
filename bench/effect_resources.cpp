// Binding an effect texture that is already loaded, as every spawned render
// item does, beside a bare hash lookup of the same name: the short name goes
// through the effect picture folder's path and the framework's texture list.
// The list holds a few hundred other textures, as a battle with its field,
// figures and effects does.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "effect/resources/effect_texture.h"
#include "effect_pictures.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"

namespace {

constexpr int kOtherTextures = 300;
constexpr int kCallsPerRound = 2000;

// The device, and textures registered under effect picture paths as loads
// from the folder would leave them; "glow" is the one the calls bind.
bool prepare() {
  static const bool ready = [] {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return false;
    InstallFolderTables();
    for (int i = 0; i <= kOtherTextures; ++i) {
      const std::string name = i == kOtherTextures ? "glow" : "other_" + std::to_string(i);
      if (!bench_support::add_effect_picture(name.c_str())) return false;
    }
    return true;
  }();
  return ready;
}

void BM_EffectTextureLoadedName(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("no device");
    return;
  }
  std::unordered_map<std::string, void*> cache;
  for (D3DTexture* texture : D3DTextureList()) cache.emplace(texture->path.get(), texture);
  cache.emplace("glow", D3DTextureList().back());
  const char* name = "glow";
  benchmark::DoNotOptimize(name);
  bench::compare_alternately(
      state,
      [&] {
        D3DTexture* texture = nullptr;
        if (!LoadEffectTexture(&texture, name)) return bench::failed();
        texture->Release();
        return -1.0;
      },
      [&] {
        const auto found = cache.find(name);
        benchmark::DoNotOptimize(found);
        return found == cache.end() ? bench::failed() : -1.0;
      },
      kCallsPerRound);
  state.counters["ours_ns_per_call"] = state.counters["ours_ms"] * 1e6;
  state.counters["peer_ns_per_call"] = state.counters["peer_ms"] * 1e6;
}
BENCHMARK(BM_EffectTextureLoadedName)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
