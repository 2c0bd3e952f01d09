// Articulated figures on the recording backend: 20 figures of 30 animated
// parts, each advanced, evaluated and drawn (mask and colour passes) every
// frame through one render pre-process, beside a plain loop that draws the
// same quads with DrawIndexedPrimitiveUP; heap allocations per frame are
// counted. Also the first load of the sample figure (project, pack, cell map
// and picture from the game folder).
#include "field/articulated/articulated.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "field/articulated/render_preprocess.h"
#include "framework/graphics/d3d_application.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"

namespace {

using articulated::CArticulated;

constexpr int kFigures = 20;
constexpr int kParts = 30;
constexpr double kStep = 1.0 / 60.0;

std::string keys(const std::string& tag, const std::string& a, const std::string& b) {
  return "<attribute tag=\"" + tag + "\"><key time=\"0\" ipType=\"linear\"><value>" + a +
         "</value></key><key time=\"59\" ipType=\"linear\"><value>" + b +
         "</value></key><key time=\"119\" ipType=\"none\"><value>" + a + "</value></key></attribute>";
}

// One pack of kParts parts in chains of five, every part keyed on position,
// rotation and priority, animated at 60 frames a second for two seconds.
std::string figure_pack() {
  std::string parts, animes;
  for (int i = 0; i < kParts; ++i) {
    const std::string name = "p" + std::to_string(i);
    const int parent = i % 5 == 0 ? -1 : i - 1;
    parts += "<value><name>" + name + "</name><arrayIndex>" + std::to_string(i) +
             "</arrayIndex><parentIndex>" + std::to_string(parent) +
             "</parentIndex><type>normal</type><alphaBlendType>" + (i % 7 == 3 ? "add" : "mix") +
             "</alphaBlendType></value>";
    animes +=
        "<partAnime><partName>" + name + "</partName><attributes>" +
        "<attribute tag=\"CELL\"><key time=\"0\"><value><mapId>0</mapId><name>c" + std::to_string(i % 2) +
        "</name></value></key></attribute><attribute tag=\"HIDE\"><key time=\"0\"><value>0</value></key>"
        "</attribute>" +
        keys("POSX", std::to_string(i % 5 * 4), std::to_string(i % 5 * 4 + 10)) + keys("ROTZ", "0", "30") +
        keys("PRIO", std::to_string(i % 3), std::to_string(3 - i % 3)) + "</attributes></partAnime>";
  }
  return "<SpriteStudioAnimePack><settings><fps>60</fps><frameCount>120</frameCount><sortMode>prio</sortMode>"
         "</settings><name>bench</name><Model><partList>" +
         parts +
         "</partList></Model><cellmapNames><value>map.ssce</value></cellmapNames><animeList><anime>"
         "<name>move</name><partAnimes>" +
         animes + "</partAnimes></anime></animeList></SpriteStudioAnimePack>";
}

struct scene_t {
  scene_t() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    CreateD3DApplication();
    PresentParameters = DefaultPresentParameters();
    g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL);
    device = g_D3DApp->device;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_articulated";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "bench.sspj", std::ios::binary)
        << "<SpriteStudioProject><cellmapNames><value>map.ssce</value></cellmapNames><animepackNames>"
           "<value>bench.ssae</value></animepackNames></SpriteStudioProject>";
    std::ofstream(folder / "bench.ssae", std::ios::binary) << figure_pack();
    std::ofstream(folder / "map.ssce", std::ios::binary)
        << "<SpriteStudioCellMap><name>map</name><cells><cell><name>c0</name><pos>0 0</pos><size>16 16</size>"
           "</cell><cell><name>c1</name><pos>16 0</pos><size>8 "
           "24</size></cell></cells></SpriteStudioCellMap>";
    for (int i = 0; i < kFigures; ++i) {
      auto player = CArticulated::Create((folder / "bench.sspj").string().c_str());
      if (!player) std::abort();
      player->SetScreenPosition(static_cast<float>(40 + i * 60), 300, 0.5f);
      player->Play(player->FindAnime("move"), true, i * 0.05);
      players.push_back(player);
    }
    frame();
    // The plain loop's quads: every part as the figures drew it.
    for (const auto& p : players)
      for (const articulated::part_state_t* s : p->parts.draw_list)
        quads.insert(quads.end(), s->vertices.begin(), s->vertices.begin() + 4);
  }
  ~scene_t() {
    players.clear();
    DestroyD3DApplication();
  }

  void frame() {
    for (const auto& p : players) p->Update(kStep);
    articulated::CRenderPreprocess pre(nullptr, 0);
    for (const auto& p : players) p->Draw(pre, 0, 0);
  }
  void plain() {
    static constexpr WORD kIndices[] = {2, 0, 1, 1, 3, 2};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, nullptr);
    for (size_t i = 0; i < quads.size(); i += 4)
      device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, &quads[i],
                                     sizeof(d3d_tl_vertex_t));
  }

  IDirect3DDevice9* device = nullptr;
  std::vector<std::shared_ptr<CArticulated>> players;
  std::vector<d3d_tl_vertex_t> quads;
};

scene_t& scene() {
  static scene_t s;
  return s;
}

// Advance, evaluate and draw every figure against the plain draw loop.
void BM_ArticulatedFrame(benchmark::State& state) {
  scene_t& s = scene();
  bench::compare_alternately(
      state,
      [&s] {
        s.frame();
        platform::d3d9::clear_recorded_calls(s.device);
        return -1.0;
      },
      [&s] {
        s.plain();
        platform::d3d9::clear_recorded_calls(s.device);
        return -1.0;
      },
      5);
  for (int i = 0; i < 10; ++i) s.frame();
  const uint64_t before = bench::allocations.load();
  for (int i = 0; i < 100; ++i) {
    s.frame();
    platform::d3d9::clear_recorded_calls(s.device);
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations.load() - before) / 100;
  state.counters["quads"] = static_cast<double>(s.quads.size() / 4);
}
BENCHMARK(BM_ArticulatedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first load of the sample figure: nothing cached, so every round reads,
// parses and uploads it again.
void BM_SampleFirstLoad(benchmark::State& state) {
  scene();
  for (auto _ : state) {
    auto player = CArticulated::Create(OSTRAWEN_GAME_FOLDER "/articulated/sample.sspj");
    if (!player) {
      state.SkipWithError("the sample figure did not load");
      break;
    }
    benchmark::DoNotOptimize(player.get());
  }
}
BENCHMARK(BM_SampleFirstLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
