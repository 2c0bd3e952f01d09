// The floor's controller on a generated floor of 60 x 50 cells with the
// player and 50 enemies, the battle's screen replaced by the recording
// screen double and the graphics on the recording backend.
//
// BM_ControllerInputPass: main_t::on_input per sub-step with nothing
// pressed and the player free to act, beside the core's own per-sub-step
// input refresh (input_t::update_from on the same devices) in alternating
// rounds of 1,000 sub-steps; heap allocations per sub-step of the pass.
//
// BM_FloorFrame: one frame of the running floor (the battle core's advance,
// whose input pass serves the controller, and its draw), beside the same
// frame with the core held (no advance, no input pass: the draw alone), in
// alternating rounds; CPU per frame of this thread and its share of the
// 16.7 ms frame, heap allocations per frame.
//
// Units the battle's own operations cannot make without the game's tables
// are plain units put on the same cells ("real_units" says how many the
// operations made themselves).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/frame/process.h"
#include "battle/key_config.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/unit/unit_types.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "core/input/input.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/base/special_folders.h"
#include "platform/d3d9/device_extras.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "plib/resource_path.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"
#include "unit_table_rows.h"

// The game's placement rules on the benchmark's battle.
#include "support/placement_rules.h"
// The tests' archive writer, plain unit and screen double, built into this program.
#include "../tests/support/test_unit.h"
#include "../tests/support/archive_writer.cpp"
#include "../tests/support/battle_screen_double.cpp"

namespace {

namespace fs = std::filesystem;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;
namespace stratum = plovik::stratum;
using battle_t = plovik::battle::system_t::implement_t;
using plovik::battle::grid_point_t;

constexpr int32_t kPlayerRace = 0x01000205;
constexpr int32_t kEnemy = 0x01000201;
constexpr int kEnemies = 50;
constexpr double kStep = 1.0 / 60;
constexpr int kSubSteps = 1000;  // per round of the input pass
constexpr int kFrames = 20;      // per round of the frame

using bench_rows::fld1;
using bench_rows::unit_row;

struct floor_bench_t {
  DIApplication devices;
  CProcess process{"Battle"};
  IDirect3DDevice9* device = nullptr;
  std::shared_ptr<battle_t> battle;
  battle_t* current = nullptr;
  test_support::battle_screen_double_t* screen = nullptr;  // owned by the battle
  std::shared_ptr<plovik::battle::main_t> controller;
  plovik::battle::device_frame_t frame;  // nothing pressed
  int real_units = 0;
  int enemies = 0;
  const char* error = nullptr;

  floor_bench_t() {
    LogEnabled = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) {
      error = "no Direct3D";
      return;
    }
    PresentParameters = DefaultPresentParameters();
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) {
      error = "no device";
      return;
    }
    device = g_D3DApp->device;

    bench_rows::mount_unit_table("/tmp/floor-controller-bench-XXXXXX",
                                 {unit_row(kPlayerRace, 1), unit_row(kEnemy, 1)});

    plovik::core::reset_host();
    auto& host = plovik::core::host();
    host.main_window_active = [] { return true; };
    host.pause_inactive = [] { return false; };
    host.poll_devices = [] {};
    g_DIApplication = &devices;
    plovik::input::core_registry().reset();
    data::ivalue_section().reset();
    const int32_t variables[6] = {0, 0, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
    for (size_t i = 0; i < 6; ++i) data::set_ivalue(6 + i, variables[i]);
    battle = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
    current = battle.get();
    screen = new test_support::battle_screen_double_t();
    battle->screen.reset(screen);
    plovik::battle::rules_table() = {};
    bench_support::install_placement_rules([this]() -> plovik::battle::battle_t& { return *current; });
    // Blocks of 11 x 9 cells, 5 x 5 of them: 60 x 50 cells with the margins.
    const ROGUE::RogueParam param{5, 5, 1, 1, 2, 2, 8, 12, 11, 9, 11, 9, 6, 5};
    if (!battle->stratum->build(*battle->draws, *battle->advancers,
                                stratum::rogue_fill(param, {0x2468ACE0u, 0x13579BDFu, 7u, 11u}))) {
      error = "the floor was not built";
      return;
    }
    populate();
    // The key configuration the game attaches: the defaults with their overlaps.
    plovik::battle::key_config_t::instance().rebuild_overlaps();
    controller = battle->make_main();
    if (!controller) {
      error = "no controller was made";
      return;
    }
    // The first advances start the core's state maker and the floor's first
    // view; the screen double then has shown everything (its queues run out,
    // the shown step pair takes the battle's), as the game's screen does once
    // the floor stands, and the player may act.
    for (int i = 0; i < 10; ++i) frame_step(false);
    screen->finish_all();
    battle->shown_step = battle->step_no;
    battle->shown_turn = static_cast<uint32_t>(battle->turn);
    for (int i = 0; i < 30; ++i) frame_step(false);
    if (!controller->can_act) error = "the player may not act";
  }

  ~floor_bench_t() {
    controller.reset();
    battle.reset();
    DestroyD3DApplication();
  }

  void stand_in_unit(int32_t race, grid_point_t at, uint32_t type) {
    auto made = unit_test_support::make_test_unit(battle.get(), battle->object_counter.get(),
                                                  data::find_unit_record(race), type);
    made->move_to(at.x, at.y);
    battle->units[made->id()] = made;
    if (type & unit::type_word::kPlayer) battle->player_ref = made;
  }

  void populate() {
    grid_point_t at;
    int32_t facing = 4;
    if (!battle->find_place(data::find_unit_record(kPlayerRace), at, facing, 0, false, 0.0)) {
      error = "no place for the player";
      return;
    }
    if (battle->add_player(kPlayerRace, at, facing, true))
      ++real_units;
    else
      stand_in_unit(kPlayerRace, at, unit::type_word::kPlayer);
    const data::unit_record_t enemy = data::find_unit_record(kEnemy);
    std::vector<int32_t> candidates = battle->candidate_cells(6, false, false, true, nullptr);
    for (int i = 0; i < kEnemies; ++i) {
      grid_point_t cell;
      int32_t dir = 4;
      if (!battle->pick_cell(enemy, cell, dir, candidates, static_cast<double>(i) / kEnemies)) continue;
      ++enemies;
      if (battle->add_unit(enemy, cell, dir, 1, INT32_MIN, false, false, false, {}, 0))
        ++real_units;
      else
        stand_in_unit(kEnemy, cell, unit::type_word::kOrdinary);
    }
  }

  // One sub-step's control record as the core's input state gives it, with
  // the window active and nothing pressed.
  plovik::battle::control_t control() {
    plovik::battle::control_t c;
    c.step = kStep;
    c.window_active = true;
    c.on_top = true;
    c.controls = true;
    c.fresh_keys = true;
    c.pointer = battle->input.get();
    c.devices = &frame;
    return c;
  }

  // One frame: the core's advance (held or not) and its draw on the
  // recording device, whose record is emptied first.
  void frame_step(bool held) {
    platform::d3d9::clear_recorded_calls(device);
    battle->advance(&process, held, kStep);
    device->BeginScene();
    battle->draw(&process);
    device->EndScene();
  }
};

// Kept to the end of the program: the battle is not torn down after main.
floor_bench_t& bench_data() {
  static floor_bench_t* b = new floor_bench_t;
  return *b;
}

void common_counters(benchmark::State& state, floor_bench_t& b) {
  state.counters["enemies"] = b.enemies;
  state.counters["real_units"] = b.real_units;
  state.counters["floor_width"] = b.battle->stratum->implementation()->width;
  state.counters["floor_height"] = b.battle->stratum->implementation()->height;
  state.counters["can_act"] = b.controller->can_act;
  state.counters["load"] = bench_support::load_average();
}

void BM_ControllerInputPass(benchmark::State& state) {
  floor_bench_t& b = bench_data();
  if (b.error) return state.SkipWithError(b.error);
  // Settled: the pass has run and kept what it reuses.
  for (int i = 0; i < 100; ++i) {
    plovik::battle::control_t c = b.control();
    b.controller->on_input(c);
  }
  const double allocs = bench::allocations_per_call(kSubSteps, [&] {
    plovik::battle::control_t c = b.control();
    b.controller->on_input(c);
  });
  bench::paired_rounds(
      state, "input_update",
      [&] {
        for (int i = 0; i < kSubSteps; ++i) {
          plovik::battle::control_t c = b.control();
          b.controller->on_input(c);
        }
      },
      [&] {
        for (int i = 0; i < kSubSteps; ++i) b.battle->input->update_from(&b.devices);
      });
  // Per sub-step, in microseconds (the rounds hold kSubSteps each).
  state.counters["on_input_us"] = state.counters["ours_cpu_ms"] * 1000.0 / kSubSteps;
  state.counters["input_update_us"] = state.counters["input_update_cpu_ms"] * 1000.0 / kSubSteps;
  state.counters["allocs_per_substep"] = allocs;
  common_counters(state, b);
}
BENCHMARK(BM_ControllerInputPass)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FloorFrame(benchmark::State& state) {
  floor_bench_t& b = bench_data();
  if (b.error) return state.SkipWithError(b.error);
  for (int i = 0; i < 30; ++i) b.frame_step(false);
  const double allocs = bench::allocations_per_call(kFrames, [&] { b.frame_step(false); });
  const double held_allocs = bench::allocations_per_call(kFrames, [&] { b.frame_step(true); });
  bench::paired_rounds(
      state, "held_draw",
      [&] {
        for (int i = 0; i < kFrames; ++i) b.frame_step(false);
      },
      [&] {
        for (int i = 0; i < kFrames; ++i) b.frame_step(true);
      });
  const double frame_ms = state.counters["ours_cpu_ms"] / kFrames;
  state.counters["frame_cpu_ms"] = frame_ms;
  state.counters["held_draw_frame_cpu_ms"] = state.counters["held_draw_cpu_ms"] / kFrames;
  state.counters["frame_share_of_16.7ms"] = frame_ms / (1000.0 / 60);
  state.counters["allocs_per_frame"] = allocs;
  state.counters["held_draw_allocs_per_frame"] = held_allocs;
  state.counters["device_calls_per_frame"] =
      static_cast<double>(platform::d3d9::recorded_calls(b.device).size());
  common_counters(state, b);
}
BENCHMARK(BM_FloorFrame)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
