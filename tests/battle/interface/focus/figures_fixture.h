// A battle screen over a real core with a camera goal at the origin, and
// figures made by hand: a sprite puppet outside every container, placed on
// a ground point with the centre offset of its footprint.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_screen.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "core/view/view.h"
#include "data/records.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"
#include "support/screen_harness.h"
#include "support/snapshot_camera.h"

namespace figures_test {

using plovik::Interface::actor_t;
using plovik::Interface::unit_id_t;

class FiguresFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_camera_ = plovik::graphic::camera_snapshot;
    view().current.camera = plovik::graphic::raw_camera_t{0, 0, 0, 0.0f, 0.5f, 60.0f};
    view().target_camera = std::make_shared<plovik::graphic::raw_camera_t>(view().current.camera);
    view().default_rates.look_at = {4, 6, 8};
  }
  void TearDown() override { plovik::graphic::camera_snapshot = saved_camera_; }

  plovik::core::has_3d_t::view_t& view() { return *harness.layer().view; }
  plovik::Interface::screen_t& screen() { return harness.screen(); }
  plovik::Interface::implement_t& body() { return harness.body(); }
  D3DXVECTOR3 goal() { return view().goal(); }
  // The smoothing rates the camera was last given.
  D3DXVECTOR3 rates() {
    const auto& speed = view().current.camera_speed;
    return {speed.x, speed.y, speed.z};
  }
  void set_goal(const D3DXVECTOR3& at) { view().set_camera(1.0f, at); }

  // A figure of `unit` standing on `ground` with an n by n footprint, of a
  // "btActor" record when one is given.
  std::shared_ptr<actor_t> figure(unit_id_t unit, const D3DXVECTOR3& ground, int32_t size = 1,
                                  plovik::data::actor_record_t record = {}) {
    actor_t::context_t context;
    context.screen = &body();
    context.record = record;
    context.ground = ground;
    context.puppet = std::make_shared<plovik::puppet::puppet_t>(
        nullptr, 'S', plovik::puppet::name_t("UNIT\\CH999"), 1.0f, false, true);
    plovik::Interface::unit_actor_init_t init;
    init.id = unit;
    init.size = size;
    auto actor = plovik::pre_shared::make_pre_shared<actor_t>(context, init);
    body().actors[unit] = actor;
    return actor;
  }
  // Puts the figure on another ground point as a movement command would.
  static void move(actor_t& actor, const D3DXVECTOR3& ground) { actor.set_base_position(ground); }

  void run(plovik::Interface::interface_t::command_t command) {
    ASSERT_NE(command, nullptr);
    plovik::driver::push(screen().driver_a(), std::move(command));
  }

  screen_test::screen_harness_t harness;

 private:
  plovik::graphic::camera_snapshot_t saved_camera_;
};

}  // namespace figures_test
