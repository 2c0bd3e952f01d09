// Figures with footers and condition icons on a battle screen over the
// recording device and the test "btActor" rows: a fixed camera looking at
// the floor's origin, the battle-texts setting and the process-wide holds
// put back after each test, and frame states stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/app_globals.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/actor_rows.h"
#include "battle/interface/footer/conditions.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/screen/implement.h"
#include "core/general/draw_state.h"
#include "core/view/camera_snapshot.h"
#include "puppet/body/puppet.h"
#include "support/screen_harness.h"

namespace footer_fixture {

using plovik::Interface::actor_t;
using plovik::Interface::conditions_t;
using plovik::Interface::footer_t;
using plovik::Interface::unit_id_t;

class FooterFixture : public ::testing::Test {
 public:
  static constexpr uint8_t kTextsFlag = plovik::data::actor_flag::kTextFooter;

  void SetUp() override {
    saved_camera_ = plovik::graphic::camera_snapshot;
    saved_setting_ = AppSettings.BtlTextVisible;
    plovik::Interface::show_holds().clear();
    plovik::Interface::hide_holds().clear();
    place_camera();
  }
  void TearDown() override {
    figures.clear();
    plovik::Interface::show_holds().clear();
    plovik::Interface::hide_holds().clear();
    AppSettings.BtlTextVisible = saved_setting_;
    plovik::graphic::camera_snapshot = saved_camera_;
  }

  // A camera 50 units in front of the origin, looking at it, over a 1280 x
  // 720 viewport.
  static void place_camera() {
    plovik::graphic::device_snapshot_t& device = plovik::graphic::camera_snapshot.device;
    device.viewport = D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
    const D3DXVECTOR3 eye(0, 0, -50), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&device.view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&device.projection, 0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
    D3DXMatrixIdentity(&device.world);
    D3DXMatrixMultiply(&device.combined, &device.view, &device.projection);
  }

  plovik::Interface::implement_t& body() { return harness.body(); }

  // A figure of `unit` on the screen with marker kind `kind`, made by the
  // screen from a row that asks for a gauge, or for texts with
  // kTextsFlag, and standing at the origin.
  std::shared_ptr<actor_t> figure(unit_id_t unit, int32_t kind, uint8_t flags = 0) {
    const int32_t row = (flags & kTextsFlag) ? actor_rows::kCrate : actor_rows::kSlime;
    plovik::Interface::unit_actor_init_t init(unit, row, kind, {2, 3}, false, 0.0);
    auto made = body().add_actor(&init);
    if (!made) throw std::logic_error("the test rows make every figure");
    made->marker.kind = kind;
    made->puppet->body->position = D3DXVECTOR3(0, 0, 0);
    figures[unit] = made;
    return made;
  }

  // One input step of the core's footers.
  void input_step() {
    plovik::inputter::state_t state;
    for (const auto& [unit, figure] : figures)
      if (figure->footer && figure->footer->input) figure->footer->input->input(state);
  }
  // One advance step: live with game time, paused (live, no game time) or
  // inactive.
  void advance(double seconds, bool running = true, bool with_time = true) {
    plovik::inputter::state_t state;
    state.elapsed = seconds;
    state.step = running && with_time ? seconds : 0;
    state.running = state.active = running;
    harness.core().advancers->advance_all(state);
  }
  // Draws one footer or icon group as the core would: its predraw (where
  // the draw state may trade an identity bone for the shared identity),
  // then its draw.
  template <class Node>
  static void draw(Node& node) {
    plovik::draw::state_t state(plovik::draw::root);
    node.predraw(state);
    node.draw(state);
  }
  // Input step, then every figure's footer drawn.
  void frame() {
    input_step();
    for (const auto& [unit, figure] : figures)
      if (figure->footer) draw(*figure->footer);
  }

  actor_rows::actor_screen_t screen_of_rows;
  screen_test::screen_harness_t& harness = screen_of_rows.harness();
  std::map<unit_id_t, std::shared_ptr<actor_t>> figures;

 private:
  plovik::graphic::camera_snapshot_t saved_camera_;
  int32_t saved_setting_ = 1;
};

}  // namespace footer_fixture
