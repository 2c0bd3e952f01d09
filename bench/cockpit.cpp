// The whole cockpit of a battle-screen body under way on a 100 x 60 floor
// with 60 unit markers: the player, MP, TP and floor panels, three valet
// panels (one in its own-display look, with the turn bar), the DP panel, five
// log lines, the radar in mode 2, the alert, the miasma veil at its middle
// level and one kotodama sign kept rising, the screen's core advanced and
// drawn each frame on the recording device, at rest and while the numbers
// count toward new values. The floor's own cells are left out of the core,
// so the frame holds what the screen body and its cockpit put there. The
// yardstick is what the cockpit shows drawn plainly: the panels' and log's
// pictures, numbers and gauges and the signs' pictures as bare widgets, and
// the radar's one indexed draw of the same vertices.
#include "battle/interface/cockpit/cockpit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "counted_frames.h"
#include "battle/interface/signs/alert.h"
#include "battle/interface/signs/miasma.h"
#include "battle/interface/signs/pop_signs.h"
#include "battle/interface/signs/sign_parts.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "data/battle/btConfig.h"
#include "hud_plain.h"
#include "hud_tables.h"
#include "radar_floor.h"
#include "recorded_sprites.h"
#include "stratum/grid/coordinates.h"


namespace {

using namespace plovik;

constexpr double kFrame = 1.0 / 60;
// Every 30 frames the numbers get new targets, so counters are running.
constexpr int kFramesPerChange = 30;
// The valets' units (their portraits show their own "btActor" rows), and the
// floor units linked to the first two, which turns those to the normal look.
constexpr Interface::unit_id_t kValets[] = {61, 62, 63};
constexpr Interface::unit_id_t kLinkedUnits[] = {10, 11};
constexpr int32_t kActors[] = {bench_hud::kActor, 61, 62, 63};
// The veil's three levels and the one shown.
constexpr int32_t kMiasmaLevels = 3;
constexpr double kMiasmaOpacities[] = {0.2, 0.4, 0.6};
constexpr int32_t kMiasmaLevel = 1;
// The DP gauge's divisor, at its usual value.
constexpr uint32_t kDpDivisorConfig = 40;
constexpr int32_t kDpDivisor = 100;
// The kotodama sign over a 3 x 3 area in the floor's middle.
constexpr Interface::area_t kKotodamaArea{48, 28, 51, 31};

// The panels' pictures and the signs'.
const std::vector<int32_t>& cockpit_images() {
  static const std::vector<int32_t> images = [] {
    std::vector<int32_t> all(std::begin(bench_hud::kImages), std::end(bench_hud::kImages));
    all.insert(all.end(), {Interface::pop_kotodama_t::kPlainImage, Interface::alert_t::kImage,
                           Interface::miasma_t::kImage});
    return all;
  }();
  return images;
}

// The veil's levels and the DP divisor in the battle configuration while it
// lives (the configuration file itself is not needed for these).
class config_values_t {
 public:
  config_values_t() {
    using Interface::miasma_t;
    auto values = std::make_unique<std::vector<any::CAny>>(miasma_t::kFirstOpacityConfig + 2 * kMiasmaLevels);
    (*values)[miasma_t::kLevelCountConfig] = any::CAny(kMiasmaLevels);
    for (int32_t level = 0; level < kMiasmaLevels; ++level)
      (*values)[miasma_t::kFirstOpacityConfig + 2 * level] = any::CAny(kMiasmaOpacities[level]);
    (*values)[kDpDivisorConfig] = any::CAny(kDpDivisor);
    battle::config().values = std::move(values);
  }
  ~config_values_t() { battle::reset_config(); }
  config_values_t(const config_values_t&) = delete;
  config_values_t& operator=(const config_values_t&) = delete;
};

struct scene_t {
  explicit scene_t(bool counting) : plain(counting), counting(counting) {
    Interface::cockpit_t& cockpit = *screen.body->cockpit;
    Interface::cockpit_setup_t setup;
    setup.race = bench_hud::kActor;
    setup.level = 12;
    setup.figures = {320, 3, 40, 25};
    setup.maxima = {400, 8, 100, 0};
    setup.floor_number = 7;
    cockpit.setup(setup);
    for (Interface::unit_id_t valet : kValets) cockpit.add_valet(valet, 5, 20, 300, true, 80.0, 120.0);
    for (size_t i = 0; i < std::size(kLinkedUnits); ++i)
      cockpit.link_valet(kLinkedUnits[i], kValets[i], true);
    // The message log with five lines, held while the scene lives so they
    // neither drift nor fade between frames.
    for (const char* line : bench_hud::kLogLines) cockpit.add_log_line(line, log_owner);
    cockpit.set_radar_mode(2);
    cockpit.show_alert(true);
    cockpit.set_miasma(kMiasmaLevel, true);
    // What the cockpit's pop-up does, the sign kept for winding back.
    kotodama = Interface::pop_kotodama_t::spawn(core(), Interface::pop_kotodama_t::kPlainImage,
                                                stratum::world_of_rect(kKotodamaArea, 0.0f));

    // The signs' pictures for the yardstick.
    using Interface::signs::kCentreX;
    using Interface::signs::kCentreY;
    plain.picture(Interface::alert_t::kImage, kCentreX, kCentreY);
    plain.picture(Interface::miasma_t::kImage, kCentreX, kCentreY, kMiasmaOpacities[kMiasmaLevel]);
    plain.picture(Interface::pop_kotodama_t::kPlainImage, kCentreX, kCentreY);

    for (int i = 0; i < 120; ++i) {
      cockpit_frame();
      plain.frame();
    }
    one_draw.take(*cockpit.radar);
    bench_sprites::drain_draws();
  }

  core::core_t* core() const { return screen.core.get(); }

  // Input-free frame: new targets now and then, advance, draw.
  void cockpit_frame() {
    if (counting && ++frame % kFramesPerChange == 0) change_numbers(frame / kFramesPerChange % 2 == 0);
    keep_kotodama();
    core()->advancers->advance_all(state);
    const draw::state_t root(draw::root);
    core()->draws->predraw_all(root);
    core()->draws->draw_all(root);
  }
  void plain_frame() {
    plain.frame();
    one_draw.draw();
  }

  // The sign starts its rise again before it would end, so one is always up.
  void keep_kotodama() {
    if (const std::shared_ptr<Interface::pop_kotodama_t> sign = kotodama.lock())
      if (sign->elapsed + kFrame >= sign->duration) sign->elapsed = 0.0;
  }

  // The same changes the heads-up commands make.
  void change_numbers(bool high) {
    Interface::cockpit_t& cockpit = *screen.body->cockpit;
    cockpit.set_player_hp(high ? 380 : 120, 400, false);
    cockpit.change_tp(0, high ? 90 : 10, 100);
    for (Interface::unit_id_t valet : kValets) {
      cockpit.set_valet_hp(valet, high ? 110 : 30, 120);
      cockpit.set_valet_turns(valet, high ? 250 : 50, 300);
    }
    cockpit.change_dp(high ? 90 : 10, false);
  }

  // First, so the tables outlive every widget that reads them.
  const bench_hud::mounted_tables_t tables{cockpit_images(), kActors};
  const config_values_t config;
  bench_radar::screen_floor_t screen{bench_radar::floor_nodes_t::apart};
  const std::shared_ptr<int> log_owner = std::make_shared<int>(0);
  std::weak_ptr<Interface::pop_kotodama_t> kotodama;
  bench_hud::plain_hud_t plain;
  bench_radar::one_indexed_draw_t one_draw;
  const bool counting;
  const inputter::state_t state = bench_sprites::frame_state(kFrame);
  int frame = 0;
};

void cockpit_frames(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench::counted_frames(state, [&] { scene.cockpit_frame(); });
}

void plain_frames(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench_sprites::time_frames(state, [&] { scene.plain_frame(); });
}

// Both alternately, one frame of each a round: ratio = cockpit / plain
// (CPU time: cpu_ratio_median).
void cockpit_versus_plain(benchmark::State& state, bool counting) {
  scene_t scene(counting);
  bench::paired_rounds(
      state, "plain", [&] { scene.cockpit_frame(); }, [&] { scene.plain_frame(); },
      [] { bench_sprites::drain_draws(); }, [] { bench_sprites::drain_draws(); });
}

void BM_CockpitFrame_AtRest(benchmark::State& state) { cockpit_frames(state, false); }
void BM_CockpitFrame_Counting(benchmark::State& state) { cockpit_frames(state, true); }
void BM_PlainCockpit_AtRest(benchmark::State& state) { plain_frames(state, false); }
void BM_PlainCockpit_Counting(benchmark::State& state) { plain_frames(state, true); }
void BM_Cockpit_VersusPlain_AtRest(benchmark::State& state) { cockpit_versus_plain(state, false); }
void BM_Cockpit_VersusPlain_Counting(benchmark::State& state) { cockpit_versus_plain(state, true); }
BENCHMARK(BM_CockpitFrame_AtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CockpitFrame_Counting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCockpit_AtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCockpit_Counting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cockpit_VersusPlain_AtRest)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_Cockpit_VersusPlain_Counting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
