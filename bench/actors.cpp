// The battle screen's figures under load: 60 actors of the sample figure
// rows, each with its HP footer, a cycling pair of condition icons and its
// marker, advanced, posed, rendered and drawn each frame on the recording
// device. The yardstick is 60 plain image boxes of the footer's frame picture
// drawn by the widget set, in the same run. The sprite figures are one small
// in-memory sprite file; the tables are the sample game folder's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/battle_screen.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "battle_world.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/general/draw_state.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "core/view/camera_snapshot.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/pre_shared.h"
#include "puppet/holder/make_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "recorded_sprites.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "widget/image_box.h"

// The tests' archive writer, built into this program.
#include "../tests/support/archive_writer.cpp"

using bench::allocations;

namespace {

constexpr int kActors = 60;
constexpr double kFrame = 1.0 / 60;
// The sample player character's figure row, and the enemies' footer kind
// (a gauge with its number) beside the party's (a plain gauge).
constexpr int32_t kFigureRow = 0x0A;
constexpr int32_t kEnemyFooter = 7;
constexpr int32_t kPartyFooter = 13;
// The party footer's frame picture, which the yardstick's boxes draw too.
constexpr int32_t kFramePicture = 1209;
// Two condition icons per figure, cycling.
constexpr int32_t kConditions[] = {0x24000001, 0x24000002};
// The floor the figures stand on, ten to a row.
constexpr int kGridWidth = 12, kGridHeight = 8;

using bench_sprites::drain_draws;

struct scene_t {
  scene_t() {
    bench_sprites::open_recording_device();
    bench_sprites::place_field_camera();
    bench_world::mount_files("/tmp/actors-bench-XXXXXX", bench_world::data_tables_of(OSTRAWEN_GAME_FOLDER));
    saved_size = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(kGridWidth, kGridHeight);
    definition = bench_sprites::standing_figure_definition();
    plovik::puppet::holder_factory() = [this](const plovik::puppet::holder_recipe_t& recipe) {
      auto sprite = std::make_unique<plovik::puppet::sprite_t>(plovik::puppet::name_t(), recipe.digit_mode);
      if (definition) sprite->sprite = bench_sprites::sprite_of(definition);
      return std::unique_ptr<plovik::puppet::holder_t>(std::move(sprite));
    };
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    layer->core = core.get();
    adv = std::make_unique<plovik::core::has_adv_t>(core.get());
    floor = std::make_unique<plovik::stratum::stratum_t>();
    body = plovik::pre_shared::make_pre_shared<plovik::Interface::implement_t>(*layer, *adv, *floor, nullptr);

    std::set<plovik::Interface::unit_id_t> units;
    for (int i = 0; i < kActors; ++i) {
      const auto unit = static_cast<plovik::Interface::unit_id_t>(i + 1);
      const bool enemy = i % 2 == 1;
      plovik::Interface::unit_actor_init_t init(unit, kFigureRow, enemy ? kEnemyFooter : kPartyFooter,
                                                {i % 10, i / 10}, false, 1.0);
      init.direction = i % 8;
      const auto actor = body->add_actor(&init);
      if (!actor) continue;
      ++made;
      actor->footer_gauge(40.0 + i, 100.0, 0);
      actor->set_conditions(std::vector<int32_t>(std::begin(kConditions), std::end(kConditions)), {});
      units.insert(unit);
    }
    body->marker_mask = 0xFFFFFFFFu;
    body->mark_units(units);

    for (int i = 0; i < kActors; ++i) {
      auto box = std::make_shared<plovik::widget::image_box_t>(
          kFramePicture,
          D3DXVECTOR2(static_cast<float>(40 + (i % 10) * 120), static_cast<float>(80 + (i / 10) * 100)), 1.0,
          1.0f);
      plain.add(box);
      boxes.push_back(std::move(box));
    }
    for (int i = 0; i < 10; ++i) {
      figures_frame();
      plain_frame();
    }
    drain_draws();
  }
  ~scene_t() {
    boxes.clear();
    body.reset();
    adv.reset();
    floor.reset();
    core.reset();
    layer.reset();
    plovik::puppet::holder_factory() = nullptr;
    plovik::stratum::set_grid_size(saved_size.width, saved_size.height);
    if (definition) definition->Release();
  }

  // Input (the footers' show switch), advance (figures, icons, gauges, the
  // body's markers and camera), pose and render every pass, then the 2-D draws.
  void figures_frame() {
    plovik::inputter::state_t input = state;
    core->inputters->dispatch(input);
    core->advancers->advance_all(state);
    bench_sprites::render_all_passes(*layer, frame);
    const plovik::draw::state_t root(plovik::draw::root);
    core->draws->predraw_all(root);
    core->draws->draw_all(root);
  }
  void plain_frame() {
    const plovik::draw::state_t root(plovik::draw::root);
    plain.predraw_all(root);
    plain.draw_all(root);
  }

  plovik::stratum::grid_size_t saved_size;
  SpriteDefinition* definition = nullptr;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  std::unique_ptr<plovik::stratum::stratum_t> floor;
  std::shared_ptr<plovik::Interface::implement_t> body;
  plovik::draw::container_t plain;
  std::vector<std::shared_ptr<plovik::widget::image_box_t>> boxes;
  const plovik::inputter::state_t state = bench_sprites::frame_state(kFrame);
  int32_t frame = 0;
  int made = 0;
};

void BM_ActorFrame(benchmark::State& state) {
  scene_t scene;
  uint64_t frames = 0, allocated = 0, draws = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    scene.figures_frame();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    draws += static_cast<uint64_t>(drain_draws());
  }
  state.counters["actors"] = scene.made;
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
}
BENCHMARK(BM_ActorFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainImageBoxFrame(benchmark::State& state) {
  scene_t scene;
  bench_sprites::time_frames(state, [&] { scene.plain_frame(); });
}
BENCHMARK(BM_PlainImageBoxFrame)->Unit(benchmark::kMicrosecond);

// Both alternately, one frame of each a round: ratio = actors / plain boxes.
void BM_Actors_VersusPlainImageBoxes(benchmark::State& state) {
  scene_t scene;
  bench_sprites::time_against_plain(state, scene);
}
BENCHMARK(BM_Actors_VersusPlainImageBoxes)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
