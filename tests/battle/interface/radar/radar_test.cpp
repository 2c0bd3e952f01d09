// The radar: its modes and zoom, being taken over, the marker quads over a
// radar map of the test's own, blinking, pings with their limits, growth and
// fading, the one indexed draw that leaves the device as it was, and the
// facade's commands that touch floor cells and start the player's pings
// again.
#include "battle/interface/radar/radar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "../../../core/graphic/device_snapshot.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/focus/figures_fixture.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "platform/d3d9/device_extras.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/grid_types.h"
#include "stratum/grid/radar_map.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/make_map.h"

namespace radar_test {

using platform::d3d9::call_t;
using plovik::Interface::actor_t;
using plovik::Interface::radar_t;

// The map's placement the fake reports: origin and pixels a cell.
constexpr float kX0 = 100.0f;
constexpr float kY0 = 50.0f;
constexpr float kCell = 4.0f;

// A radar map that records what the radar asks of it.
class fake_map_t : public plovik::stratum::radar_map_t {
 public:
  struct draw_t {
    float zoom;
    bool centred;
  };
  void draw(float zoom, bool centred) override { draws.push_back({zoom, centred}); }
  plovik::stratum::radar_placement_t placement() const override { return {kX0, kY0, kCell}; }
  void redraw() override { ++redraws; }
  std::vector<draw_t> draws;
  int redraws = 0;
};

class Radar : public figures_test::FiguresFixture {
 protected:
  void SetUp() override {
    FiguresFixture::SetUp();
    saved_size_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(10, 8);
  }
  void TearDown() override {
    plovik::stratum::set_grid_size(saved_size_.width, saved_size_.height);
    FiguresFixture::TearDown();
  }

  // The cockpit's radar, made hidden, over a fake map.
  radar_t& radar() {
    plovik::Interface::cockpit_t& cockpit = *body().cockpit;
    if (!cockpit.radar) {
      cockpit.set_radar_mode(1);
      auto fake = std::make_unique<fake_map_t>();
      map_ = fake.get();
      cockpit.radar->map = std::move(fake);
    }
    return *cockpit.radar;
  }
  fake_map_t& map() { return *map_; }

  // A shown marker of `kind` for a figure standing in the middle of a cell.
  std::shared_ptr<actor_t> marker(plovik::Interface::unit_id_t unit, int32_t kind, int x, int y) {
    auto actor = figure(unit, {0, 0, 0});
    actor->position = plovik::stratum::world_of_point({x, y}, 0.0f);
    actor->marker.kind = kind;
    actor->marker.visible = true;
    return actor;
  }

  // A frame: the clocks advance by `step` seconds of game time, then the
  // core draws.
  void frame(double step = 0) {
    plovik::inputter::state_t state;
    state.step = step;
    state.running = true;
    radar().advance(state);
    const plovik::draw::state_t root(plovik::draw::root);
    harness.core().draws->draw_all(root);
  }

  std::vector<platform::d3d9::recorded_call_t> indexed_draws() {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& call : platform::d3d9::recorded_calls(harness.device()))
      if (call.call == call_t::draw_indexed_primitive_up) out.push_back(call);
    return out;
  }

  // The quads of the last frame, by their four vertices.
  size_t quads() { return radar().vertices.size() / 4; }
  const radar_t::vertex_t& corner(size_t quad, size_t which) { return radar().vertices[quad * 4 + which]; }

 private:
  plovik::stratum::grid_size_t saved_size_;
  fake_map_t* map_ = nullptr;
};

TEST_F(Radar, ModesSetTheZoomByFloorSizeAndLeavingHiddenRepaintsTheMap) {
  EXPECT_EQ(radar_t::whole_floor_zoom(40, 30), 8.0f);   // 13.5 is above the limit
  EXPECT_EQ(radar_t::whole_floor_zoom(100, 60), 5.0f);  // 5.4 to the nearest
  EXPECT_EQ(radar_t::whole_floor_zoom(60, 100), 5.0f);
  EXPECT_EQ(radar_t::whole_floor_zoom(80, 80), 7.0f);  // 6.75
  EXPECT_EQ(radar_t::whole_floor_zoom(0, 0), 8.0f);

  radar_t& r = radar();
  EXPECT_EQ(r.mode(), 1);
  EXPECT_EQ(r.zoom, 0.0f);
  plovik::stratum::set_grid_size(100, 60);
  const struct {
    int32_t asked;
    int32_t mode;
    float zoom;
    int redraws;
  } steps[] = {
      {0, 2, 5.0f, 1},                   // 0 counts as 2; leaving hidden repaints
      {3, 3, 5.0f, 1},                   // the 100 x 60 floor
      {2, 2, 5.0f, 1},                   // back to the default zoom
      {2, 2, 5.0f, 1},                   // unchanged: nothing
      {1, 1, 5.0f, 1},                   // hidden keeps the zoom
      {3, 3, 5.0f, 2}, {7, 7, 5.0f, 2},  // an unknown mode keeps the zoom
  };
  for (const auto& s : steps) {
    r.set_mode(s.asked);
    EXPECT_EQ(r.mode(), s.mode) << s.asked;
    EXPECT_EQ(r.zoom, s.zoom) << s.asked;
    EXPECT_EQ(map().redraws, s.redraws) << s.asked;
  }
  plovik::stratum::set_grid_size(40, 30);
  r.set_mode(3);
  EXPECT_EQ(r.zoom, 8.0f);
}

TEST_F(Radar, TheMapIsDrawnTwiceAndAMarkerQuadSitsOnItsCellInPixels) {
  radar().set_mode(2);
  marker(1, 12, 2, 3);
  frame();
  ASSERT_EQ(map().draws.size(), 2u);
  for (const auto& d : map().draws) {
    EXPECT_EQ(d.zoom, 5.0f);
    EXPECT_FALSE(d.centred);
  }
  // Centre (2.5 x 4 + 100, 3.5 x 4 + 50) = (110, 64), half size
  // 0.75 x 0.725 x 4 = 2.175; far edges rounded down in the corner map.
  ASSERT_EQ(quads(), 1u);
  const radar_t::icon_t& icon = radar_t::icons()[1];
  const radar_t::vertex_t expected[4] = {
      {106.5f, 60.5f, 0, 1, 0xFFFFFFFFu, icon.u0, icon.v0},
      {111.5f, 60.5f, 0, 1, 0xFFFFFFFFu, icon.u1, icon.v0},
      {106.5f, 65.5f, 0, 1, 0xFFFFFFFFu, icon.u0, icon.v1},
      {111.5f, 65.5f, 0, 1, 0xFFFFFFFFu, icon.u1, icon.v1},
  };
  for (size_t i = 0; i < 4; ++i) {
    const radar_t::vertex_t& v = corner(0, i);
    EXPECT_EQ(v.x, expected[i].x) << i;
    EXPECT_EQ(v.y, expected[i].y) << i;
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.colour, expected[i].colour) << i;
    EXPECT_EQ(v.u, expected[i].u) << i;
    EXPECT_EQ(v.v, expected[i].v) << i;
  }
  EXPECT_EQ(radar().indices, (std::vector<uint16_t>{0, 1, 3, 0, 2, 3}));
  EXPECT_EQ(icon.u0, 0.5f);
  EXPECT_EQ(icon.v1, 0.5f);

  // The whole floor centred: the far edges round up.
  radar().set_mode(3);
  map().draws.clear();
  frame();
  ASSERT_EQ(map().draws.size(), 2u);
  EXPECT_TRUE(map().draws[0].centred);
  EXPECT_EQ(map().draws[0].zoom, 8.0f);  // 10 x 8 floor
  EXPECT_EQ(corner(0, 3).x, 112.5f);
  EXPECT_EQ(corner(0, 3).y, 66.5f);
  EXPECT_EQ(corner(0, 0).x, 106.5f);
}

TEST_F(Radar, OnlyShownMarkersWithoutRadarHoldsAreDrawnLowerKindsFirst) {
  radar().set_mode(2);
  marker(1, 11, 1, 1);
  marker(2, 2, 4, 1);
  auto hidden = marker(3, 7, 5, 1);
  hidden->marker.visible = false;
  auto held = marker(4, 7, 6, 1);
  auto hold = std::make_shared<int>(0);
  held->marker.add_radar_hold(hold);
  marker(5, 40, 7, 1);  // no style for the kind
  frame();
  ASSERT_EQ(quads(), 2u);
  EXPECT_EQ(corner(0, 0).colour, 0xFFFFC000u);  // kind 2 below kind 11
  EXPECT_EQ(corner(0, 0).u, 0.0f);              // its icon, cell 2
  EXPECT_EQ(corner(0, 0).v, 0.5f);
  EXPECT_EQ(corner(1, 0).colour, 0xFFFF0000u);
  // Kind 11 is three cells wide: half size 3 x 0.725 x 4 = 8.7.
  EXPECT_EQ(corner(1, 1).x - corner(1, 0).x, std::floor(106.0f + 8.7f) - std::floor(106.0f - 8.7f));

  hold.reset();
  frame();
  EXPECT_EQ(quads(), 3u);
  // A figure that has gone is skipped, and one added later shows.
  body().actors.erase(1);
  marker(6, 12, 0, 0);
  frame();
  EXPECT_EQ(quads(), 3u);
  EXPECT_EQ(corner(2, 0).colour, 0xFFFFFFFFu);  // kind 12 now on top
}

TEST_F(Radar, ThePlayersMarkerBlinksInvisibleAtASixthOfPi) {
  radar().set_mode(2);
  marker(1, 13, 2, 2);
  const struct {
    double clock;
    uint32_t alpha;
  } cases[] = {
      {0.0, 255}, {std::numbers::pi / 6, 0}, {std::numbers::pi / 3, 255}, {std::numbers::pi / 9, 127}};
  for (const auto& c : cases) {
    radar().blink_clock = c.clock;
    radar().ping_clock = 0;  // no ring in the way
    frame();
    ASSERT_GE(quads(), 1u);
    EXPECT_EQ(corner(0, 0).colour, c.alpha << 24 | 0xFFFFFFu) << c.clock;
  }
}

TEST_F(Radar, ClocksRunOnlyWhileLiveAndNotTaken) {
  radar_t& r = radar();
  plovik::inputter::state_t state;
  state.step = 0.25;
  state.running = false;
  r.advance(state);
  EXPECT_EQ(r.blink_clock, 0.0);
  EXPECT_EQ(r.ping_clock, 10.0);
  state.running = true;
  r.advance(state);
  EXPECT_EQ(r.blink_clock, 0.25);
  EXPECT_EQ(r.ping_clock, 10.25);
  r.take();
  r.advance(state);
  EXPECT_EQ(r.blink_clock, 0.25);
}

TEST_F(Radar, KindOnePingsFourTimesWhicheverFigureKindEightEverySecond) {
  radar().set_mode(2);
  marker(1, 1, 1, 1);
  marker(2, 1, 3, 1);
  marker(3, 8, 5, 1);
  int kind_one = 0, kind_eight = 0;
  for (int second = 0; second < 5; ++second) {
    // The first drawn frame ticks (the clock starts high), then one a second.
    frame(second == 0 ? 0.0 : 1.0);
    for (const auto& ping : radar().pings) {
      if (ping.age != 0) continue;  // sent this frame
      kind_one += ping.style == &radar_t::styles()[1];
      kind_eight += ping.style == &radar_t::styles()[8];
    }
  }
  EXPECT_EQ(kind_one, 4);
  EXPECT_EQ(kind_eight, 5);
  EXPECT_EQ(radar().ping_counters[1], 4);
  EXPECT_EQ(radar().ping_counters[8], 0);  // no limit, no count
  // A ping lives under a second: only this second's are left.
  EXPECT_EQ(radar().pings.size(), 1u);
  // No tick in between: nothing new.
  frame(0.5);
  EXPECT_EQ(radar().pings.size(), 1u);
  EXPECT_EQ(radar().pings[0].age, 0.5);
}

TEST_F(Radar, ARingGrowsAndFadesOverItsSecondAndKeepsItsPlaceWhenTheFigureGoes) {
  radar().set_mode(2);
  auto player = marker(1, 13, 2, 3);
  frame();
  ASSERT_EQ(radar().pings.size(), 1u);
  radar().blink_clock = 0;
  frame(0.5);
  // The marker, then the ring: alpha 192 - 160 x 0.25 = 152, size
  // 1.25 x (3.4 x 0.5 + 1.1) = 3.5 cells, half 7 pixels round (110, 64).
  ASSERT_EQ(quads(), 2u);
  EXPECT_EQ(corner(1, 0).colour, 152u << 24 | 0xFFFFFFu);
  EXPECT_EQ(corner(1, 0).u, 0.0f);
  EXPECT_EQ(corner(1, 0).v, 0.0f);
  EXPECT_EQ(corner(1, 0).x, 102.5f);
  EXPECT_EQ(corner(1, 3).x, 116.5f);
  EXPECT_EQ(corner(1, 0).y, 56.5f);
  EXPECT_EQ(corner(1, 3).y, 70.5f);

  // The figure moves two cells right, then goes: the ring follows it, then
  // stays where it last was.
  player->position = plovik::stratum::world_of_point({4, 3}, 0.0f);
  frame(0.25);
  EXPECT_EQ(corner(1, 0).colour & 0xFF000000u, static_cast<uint32_t>(192 - 160 * 0.75 * 0.75) << 24);
  const float moved = corner(1, 0).x;
  EXPECT_GT(moved, 102.5f);
  body().actors.erase(1);
  player.reset();
  frame(0.125);
  ASSERT_EQ(quads(), 1u);
  EXPECT_EQ(corner(0, 0).u, 0.0f);   // the ring alone
  EXPECT_LT(corner(0, 0).x, moved);  // larger, round the same centre
  EXPECT_EQ(corner(0, 0).x + corner(0, 3).x, 2 * 118.0f - 1.0f - 1.0f);
  frame(0.125);
  EXPECT_TRUE(radar().pings.empty());
  EXPECT_EQ(quads(), 0u);
}

TEST_F(Radar, HiddenOrTakenTheRadarDrawsNothingWhateverItsMode) {
  marker(1, 12, 2, 3);
  platform::d3d9::clear_recorded_calls(harness.device());
  frame();  // mode 1
  EXPECT_TRUE(map().draws.empty());
  EXPECT_TRUE(indexed_draws().empty());

  radar().set_mode(2);
  const auto taken = screen().take_radar();
  EXPECT_EQ(taken.get(), static_cast<plovik::Interface::radar_widget_t*>(&radar()));
  EXPECT_EQ(taken->mode(), 2);
  taken->set_mode(3);
  frame(1.0);
  EXPECT_TRUE(map().draws.empty());
  EXPECT_TRUE(indexed_draws().empty());
  EXPECT_EQ(radar().blink_clock, 0.0);
}

TEST_F(Radar, TheFacadeMakesTheRadarHiddenOnceAndTakesItWithItsMode) {
  plovik::Interface::radar_widget_t* widget = screen().radar();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget, screen().radar());
  widget->set_mode(3);
  EXPECT_EQ(screen().radar()->mode(), 3);
  // Made and kept in the core's containers.
  EXPECT_EQ(widget, static_cast<plovik::Interface::radar_widget_t*>(body().cockpit->radar.get()));
  EXPECT_EQ(screen().take_radar()->mode(), 3);
  EXPECT_TRUE(body().cockpit->radar->frozen);
}

TEST_F(Radar, MarkersAndPingsGoInOneIndexedDrawThenTheDeviceIsAsBefore) {
  IDirect3DDevice9* device = harness.device();
  ASSERT_NE(device, nullptr);
  device->SetFVF(D3DFVF_XYZ);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device);

  radar().set_mode(2);
  for (int unit = 1; unit <= 6; ++unit) marker(unit, unit % 2 ? 1 : 8, unit, 2);
  platform::d3d9::clear_recorded_calls(device);
  frame();
  // Six markers and six rings.
  const auto draws = indexed_draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].b, 24u);
  EXPECT_EQ(draws[0].c, 28u);
  struct expected_t {
    call_t call;
    DWORD a, b;
    bool seen;
  } states[] = {
      {call_t::set_fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, false},
      {call_t::set_render_state, D3DRS_ALPHATESTENABLE, FALSE, false},
      {call_t::set_render_state, D3DRS_ALPHABLENDENABLE, TRUE, false},
      {call_t::set_render_state, D3DRS_CULLMODE, D3DCULL_NONE, false},
  };
  struct sampler_t {
    DWORD type, value;
    bool seen;
  } samplers[] = {{D3DSAMP_MINFILTER, D3DTEXF_LINEAR, false},
                  {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR, false},
                  {D3DSAMP_MIPFILTER, D3DTEXF_NONE, false},
                  {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, false},
                  {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP, false}};
  for (const auto& call : platform::d3d9::recorded_calls(device)) {
    if (call.call == call_t::draw_indexed_primitive_up) break;
    for (auto& s : states)
      if (call.call == s.call && call.a == s.a && (s.call == call_t::set_fvf || call.b == s.b)) s.seen = true;
    for (auto& s : samplers)
      if (call.call == call_t::set_sampler_state && call.a == 0 && call.b == s.type && call.c == s.value)
        s.seen = true;
  }
  for (const auto& s : states) EXPECT_TRUE(s.seen) << platform::d3d9::call_name(s.call) << " " << s.a;
  for (const auto& s : samplers) EXPECT_TRUE(s.seen) << s.type;
  graphic_test::expect_same(before, graphic_test::take_snapshot(device));

  // The next frames reuse the vectors' storage.
  const auto* vertex_data = radar().vertices.data();
  const auto* index_data = radar().indices.data();
  frame(0.5);
  EXPECT_EQ(radar().vertices.data(), vertex_data);
  EXPECT_EQ(radar().indices.data(), index_data);
}

TEST_F(Radar, ResetRadarPingsStartsOnlyThePlayersPingsAgainAndWaitsForTheRadar) {
  // Before the radar exists the command runs and makes none.
  run(screen().reset_radar_pings());
  harness.step();
  EXPECT_EQ(body().cockpit->radar, nullptr);

  radar().set_mode(2);
  radar().ping_counters.fill(4);
  run(screen().reset_radar_pings());
  harness.step();
  EXPECT_EQ(radar().ping_counters[13], 0);
  EXPECT_EQ(radar().ping_counters[1], 4);
}

// A built floor of one room under the screen.
class RadarTouch : public Radar {
 protected:
  void SetUp() override {
    Radar::SetUp();
    ASSERT_TRUE(plovik::stratum::make_rectangle_map(harness.floor(), *harness.core().draws,
                                                    *harness.core().advancers, 10, 8));
    count = static_cast<int32_t>(plovik::stratum::grid_size().cells);
    ASSERT_GT(count, 13);
  }
  int32_t seen(int32_t n) { return harness.floor().cell(plovik::stratum::grid_no{n}).seen; }
  int32_t count = 0;
};

TEST_F(RadarTouch, TouchMarksOnlyCellsOfTheFloorAsSeen) {
  const struct {
    std::vector<int32_t> cells;
    std::vector<int32_t> marked;
  } cases[] = {
      {{count}, {}},  // one past the last cell, alone
      {{-1, 5, count, 12, -7}, {5, 12}},
      {{count * 1000, -count, count - 1}, {count - 1}},
      {{0}, {0}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> before(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) before[static_cast<size_t>(n)] = seen(n);
    run(screen().touch_radar(c.cells));
    harness.step();
    for (int32_t n = 0; n < count; ++n) {
      const bool listed = std::find(c.marked.begin(), c.marked.end(), n) != c.marked.end();
      if (listed)
        EXPECT_NE(seen(n) & plovik::stratum::kSeenStood, 0) << n;
      else
        EXPECT_EQ(seen(n), before[static_cast<size_t>(n)]) << n << " after " << c.cells.front();
    }
  }
}

}  // namespace radar_test
