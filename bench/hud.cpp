// The battle screen's heads-up display under way: the player, MP, TP and
// floor panels, three valet panels (one in its own-display look, with the
// turn bar) and the DP panel, advanced and drawn each frame on the recording
// device, at rest and while their numbers count toward new values. The
// yardstick is the same pictures, numbers and gauges drawn bare by the widget
// set in one plain draw group, its counting numbers changed as often. Tables
// and pictures are made in memory for the run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "counted_frames.h"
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
#include "hud_plain.h"
#include "hud_tables.h"
#include "plib/pre_shared.h"
#include "recorded_sprites.h"


namespace {

using namespace plovik;
using bench_hud::kActor;

constexpr double kFrame = 1.0 / 60;
// Every 30 frames the numbers get new targets, so counters are running.
constexpr int kFramesPerChange = 30;
constexpr int32_t kActors[] = {kActor};

struct scene_t {
  explicit scene_t(bool counting) : counting(counting) {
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
    for (const char* line : bench_hud::kLogLines) cockpit->add_log_line(line, log_owner);
    // The yardstick after the display, so the display makes the pictures
    // and fonts both share.
    plain = std::make_unique<bench_hud::plain_hud_t>(counting);

    for (int i = 0; i < 10; ++i) {
      hud_frame();
      plain_frame();
    }
    bench_sprites::drain_draws();
  }
  ~scene_t() {
    plain.reset();
    valets.clear();
    dp.reset();
    player.reset();
    mp.reset();
    tp.reset();
    floor.reset();
    cockpit.reset();
    core.reset();
  }

  // Input-free frame: new targets now and then, advance, draw.
  void hud_frame() {
    if (counting && ++frame % kFramesPerChange == 0) change_numbers(frame / kFramesPerChange % 2 == 0);
    core->advancers->advance_all(state);
    const draw::state_t root(draw::root);
    core->draws->predraw_all(root);
    core->draws->draw_all(root);
  }
  void plain_frame() { plain->frame(); }

  void change_numbers(bool high) {
    if (player->set_hp(high ? 380 : 120, 400, false)) player->redraw_hp();
    tp->set_tp(high ? 90 : 10, 100);
    for (const auto& valet : valets) {
      if (valet->set_hp(high ? 110 : 30, 120, false)) valet->build_hp(false);
      valet->set_turns(high ? 250 : 50, 300, false);
    }
    if (dp && dp->counter.set(dp->shown_value(high ? 90 : 10), false)) dp->redraw();
  }

  // First, so the tables outlive every widget that reads them.
  const bench_hud::mounted_tables_t tables{bench_hud::kImages, kActors};
  const std::shared_ptr<int> log_owner = std::make_shared<int>(0);
  std::shared_ptr<core::core_t> core;
  std::shared_ptr<Interface::cockpit_t> cockpit;
  std::shared_ptr<Interface::pc_drawer_t> player;
  std::shared_ptr<Interface::mp_drawer_t> mp;
  std::shared_ptr<Interface::tp_drawer_t> tp;
  std::shared_ptr<Interface::floor_drawer_t> floor;
  std::vector<std::shared_ptr<Interface::vl_drawer_t>> valets;
  std::shared_ptr<Interface::dp_drawer_t> dp;
  std::unique_ptr<bench_hud::plain_hud_t> plain;
  const bool counting;
  const inputter::state_t state = bench_sprites::frame_state(kFrame);
  int frame = 0;
};

void hud_frames(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench::counted_frames(state, [&] { scene.hud_frame(); });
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
