// The action builder under load: one area attack of the player on nine foes
// (each losing HP) with the sample game's motion table, built whole into a
// fresh context per action on the recording screen, beside a plain order list
// of the same ten units (one flash order each) played by run_orders, in
// alternating rounds; then the same action playing on the real battle screen
// with 60 figures (footers, condition icons and markers) whose frames are
// advanced, rendered and drawn on the recording device until its commands
// have run, under the full heads-up display and radar: the CPU time of the
// worst frame beside that screen's frame without an action.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/act/action/build_action.h"
#include "battle/act/context/context.h"
#include "battle/act/motion/motion_table.h"
#include "battle/act/play/act_player.h"
#include "battle/act/play/run_orders.h"
#include "battle/battle_screen.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/order_player.h"
#include "battle/unit/unit_types.h"
#include "battle_world.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/driver/driver.h"
#include "core/general/draw_state.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "core/view/camera_snapshot.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "load_average.h"
#include "median.h"
#include "paired_rounds.h"
#include "plib/pre_shared.h"
#include "puppet/holder/make_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "recorded_sprites.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "unit_table_rows.h"

// The tests' archive writer and recording screen, built into this program.
#include "../tests/support/archive_writer.cpp"
#include "../tests/support/battle_screen_double.cpp"

using bench::allocations;

namespace {

namespace act = plovik::battle::act;
namespace unit = plovik::battle::unit;
using plovik::driver::node_ptr;

constexpr int32_t kPlayerRace = 0x01000205;
constexpr int32_t kFoeRace = 0x01000201;
constexpr int32_t kSwing = 0x23000001;
constexpr int kActionsPerRound = 20;
constexpr int kFigures = 60;
constexpr double kFrame = 1.0 / 60;
// The sample player character's figure row and the footer kinds.
constexpr int32_t kFigureRow = 0x0A;
constexpr int32_t kEnemyFooter = 7;
constexpr int32_t kPartyFooter = 13;
constexpr int32_t kConditions[] = {0x24000001, 0x24000002};
constexpr int kGridWidth = 12, kGridHeight = 8;
// Frames an action may take before the run gives up on it.
constexpr int kFrameLimit = 600;

double thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sample game's tables with a unit table of the two races; the player
// at the room's bottom and nine foes in a 3 x 3 block before it.
struct world_t {
  world_t() {
    bench_world::file_list_t files = bench_world::data_tables_of(OSTRAWEN_GAME_FOLDER);
    std::erase_if(files, [](const auto& file) { return file.first == "data\\btUnit.dat"; });
    files.emplace_back("data\\btUnit.dat", bench_rows::fld1({bench_rows::unit_row(kPlayerRace, 1),
                                                             bench_rows::unit_row(kFoeRace, 1)}));
    bench_world::mount_files("/tmp/action-builder-bench-XXXXXX", files);
    act::free_motion_table();
    battle = bench_world::make_battle(devices, kGridWidth, kGridHeight, "action_builder");
    player = bench_world::add_unit(*battle, kPlayerRace, {5, 6}, unit::type_word::kPlayer);
    battle->player_ref = player;
    for (int y = 1; y <= 3; ++y)
      for (int x = 4; x <= 6; ++x)
        foes.push_back(bench_world::add_unit(*battle, kFoeRace, {x, y}, unit::type_word::kOrdinary));
    act::set_order_player(std::make_shared<act::act_player_t>());
  }

  // The area attack as the rules leave it: every foe struck for 20 HP.
  std::unique_ptr<act::action_t> area_action() const {
    const act::skill_row_copy_t row{};
    auto action = std::make_unique<act::action_t>(act::user_t(*player, false, false), nullptr, 0, row.view(),
                                                  plovik::data::skill_record_t());
    action->motion_id = kSwing;
    action->target_count = static_cast<int32_t>(foes.size());
    for (const auto& foe : foes) {
      act::subject_t& subject = action->subjects.emplace_back(*foe);
      subject.hit = 2;
      subject.record_hp(false, 100.0, 80.0, 100.0, -20.0);
    }
    return action;
  }
  std::vector<plovik::Interface::unit_id_t> unit_ids() const {
    std::vector<plovik::Interface::unit_id_t> ids = {player->id()};
    for (const auto& foe : foes) ids.push_back(foe->id());
    return ids;
  }

  DIApplication devices;
  std::shared_ptr<bench_world::battle_t> battle;
  std::shared_ptr<unit_test_support::test_unit_t> player;
  std::vector<std::shared_ptr<unit_test_support::test_unit_t>> foes;
};

world_t& world() {
  static world_t* w = new world_t;
  return *w;
}

// A plain list of one flash order per unit of the action.
act::order_list_t flash_list(const std::vector<plovik::Interface::unit_id_t>& ids) {
  act::order_list_t orders;
  for (const auto id : ids) orders.push_back(std::make_shared<act::flash_unit_t>(act::plain(id), id));
  return orders;
}

void BM_BuildAreaAction_VersusFlashList(benchmark::State& state) {
  world_t& w = world();
  const std::unique_ptr<act::action_t> action = w.area_action();
  const act::order_list_t flashes = flash_list(w.unit_ids());
  std::unique_ptr<test_support::battle_screen_double_t> screen;
  const auto fresh_screen = [&] {
    screen.reset();
    screen = std::make_unique<test_support::battle_screen_double_t>();
    screen->motion_infos[w.player->id()] = {0.4, 0.6, 0.8, 1.0, false};
  };
  const auto build_one = [&] {
    act::context_t context(screen.get());
    benchmark::DoNotOptimize(act::build_action_act(*action, context));
  };
  fresh_screen();
  build_one();
  const size_t commands = screen->records.size();
  const double allocs = bench::allocations_per_call(kActionsPerRound, build_one);
  fresh_screen();
  bench::paired_rounds(
      state, "flash_list",
      [&] {
        for (int i = 0; i < kActionsPerRound; ++i) build_one();
      },
      [&] {
        for (int i = 0; i < kActionsPerRound; ++i) act::run_orders(*screen, flashes);
      },
      fresh_screen, fresh_screen);
  state.counters["actions_per_round"] = kActionsPerRound;
  state.counters["subjects"] = static_cast<double>(action->subjects.size());
  state.counters["records_per_action"] = static_cast<double>(commands);
  state.counters["allocs_per_action"] = allocs;
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_BuildAreaAction_VersusFlashList)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The real screen with 60 figures (the action's ten units and fifty more)
// and the full heads-up display.
struct screen_scene_t {
  explicit screen_scene_t(world_t& w) : w(w) {
    bench_sprites::open_recording_device();
    bench_sprites::place_field_camera();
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
    core->adv = adv.get();
    screen = std::make_unique<plovik::Interface::screen_t>(*layer, *adv, *w.battle->stratum);
    body = &screen->body();
    // Sounds go to a recorder of their own: none is played.
    body->play_sound = [this](const char*, float) { ++sounds; };

    std::vector<plovik::Interface::unit_id_t> ids = w.unit_ids();
    for (plovik::Interface::unit_id_t extra = 1; ids.size() < kFigures; ++extra) ids.push_back(extra);
    std::set<plovik::Interface::unit_id_t> units;
    for (size_t i = 0; i < ids.size(); ++i) {
      const bool enemy = i > 0;
      const int x = i < 10 ? (i == 0 ? 5 : 4 + static_cast<int>(i - 1) % 3) : static_cast<int>(i) % 12;
      const int y = i < 10 ? (i == 0 ? 6 : 1 + static_cast<int>(i - 1) / 3) : static_cast<int>(i) / 12 % 8;
      plovik::Interface::unit_actor_init_t init(ids[i], kFigureRow, enemy ? kEnemyFooter : kPartyFooter,
                                                {x, y}, false, 1.0);
      init.direction = static_cast<int32_t>(i % 8);
      const auto actor = body->add_actor(&init);
      if (!actor) continue;
      ++made;
      actor->footer_gauge(100.0, 100.0, 0);
      actor->set_conditions(std::vector<int32_t>(std::begin(kConditions), std::end(kConditions)), {});
      units.insert(ids[i]);
    }
    body->marker_mask = 0xFFFFFFFFu;
    body->mark_units(units);
    // The heads-up display in full: the player's panels, three valets, five
    // log lines, the radar over the battle's floor in its full mode, the alert.
    plovik::Interface::cockpit_t& cockpit = *body->cockpit;
    plovik::Interface::cockpit_setup_t setup;
    setup.race = kPlayerRace;
    setup.level = 12;
    setup.figures = {320, 3, 40, 25};
    setup.maxima = {400, 8, 100, 0};
    setup.floor_number = 7;
    cockpit.setup(setup);
    for (plovik::Interface::unit_id_t valet : {ids[1], ids[2], ids[3]})
      cockpit.add_valet(valet, 5, 20, 300, true, 80.0, 120.0);
    for (const char* line : {"line one", "line two", "line three", "line four", "line five"})
      cockpit.add_log_line(line, log_owner);
    cockpit.set_radar_mode(2);
    cockpit.show_alert(true);
    for (int i = 0; i < 10; ++i) frame();
    bench_sprites::drain_draws();
  }
  ~screen_scene_t() {
    screen.reset();
    adv.reset();
    core.reset();
    layer.reset();
    plovik::puppet::holder_factory() = nullptr;
    if (definition) definition->Release();
  }

  void frame() {
    plovik::inputter::state_t input = state;
    core->inputters->dispatch(input);
    core->advancers->advance_all(state);
    bench_sprites::render_all_passes(*layer, frame_number);
    const plovik::draw::state_t root(plovik::draw::root);
    core->draws->predraw_all(root);
    core->draws->draw_all(root);
  }
  bool busy() { return screen->driver_a()->has_running() || screen->driver_b()->has_running(); }

  world_t& w;
  SpriteDefinition* definition = nullptr;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  std::unique_ptr<plovik::Interface::screen_t> screen;
  plovik::Interface::implement_t* body = nullptr;
  int sounds = 0;
  const std::shared_ptr<int> log_owner = std::make_shared<int>(0);
  const plovik::inputter::state_t state = bench_sprites::frame_state(kFrame);
  int32_t frame_number = 0;
  int made = 0;
};

// One iteration: the action built on the real screen, then frames until its
// commands have run; the worst frame's CPU time (the build counted in the
// first frame) beside the median empty frame of the same screen.
void BM_AreaActionFrames_VersusEmptyFrame(benchmark::State& state) {
  world_t& w = world();
  screen_scene_t scene(w);
  std::vector<double> worst_ms, empty_ms, frames_per_action, empty_draws;
  bool stuck = false;
  for (auto _ : state) {
    std::vector<double> empty;
    for (int i = 0; i < 30; ++i) {
      const double start = thread_cpu();
      scene.frame();
      empty.push_back((thread_cpu() - start) * 1e3);
    }
    empty_ms.push_back(bench::median(empty));
    empty_draws.push_back(bench_sprites::drain_draws() / 30.0);

    const std::unique_ptr<act::action_t> action = w.area_action();
    double worst = 0.0;
    int frames = 0;
    double start = thread_cpu();
    {
      act::context_t context(scene.screen.get());
      act::build_action_act(*action, context);
    }
    do {
      scene.frame();
      worst = std::max(worst, (thread_cpu() - start) * 1e3);
      start = thread_cpu();
    } while (scene.busy() && ++frames < kFrameLimit);
    stuck = stuck || scene.busy();
    worst_ms.push_back(worst);
    frames_per_action.push_back(frames);
    bench_sprites::drain_draws();
  }
  if (stuck) state.SkipWithError("the action's commands never all ran");
  const double worst = *std::max_element(worst_ms.begin(), worst_ms.end());
  state.counters["figures"] = scene.made;
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_median_ms"] = bench::median(worst_ms);
  state.counters["empty_frame_ms"] = bench::median(empty_ms);
  state.counters["worst_over_empty"] = bench::median(worst_ms) / bench::median(empty_ms);
  state.counters["frames_per_action"] = bench::median(frames_per_action);
  state.counters["sounds"] = scene.sounds;
  state.counters["empty_draws_per_frame"] = bench::median(empty_draws);
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_AreaActionFrames_VersusEmptyFrame)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
