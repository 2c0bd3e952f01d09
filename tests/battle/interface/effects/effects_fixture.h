// A battle screen with figures (the "btActor" test rows on a 10 x 8 floor)
// and "btSingly" and "btEffect" tables a test mounts, the effect framework's
// entries replaced by recorders that note every effect made and every
// framework step with the sound levels of that moment, a camera at a known
// eye, and the white flash found and timed on the core.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "battle/interface/actor/actor_rows.h"
#include "battle/interface/effects/bomb_flash.h"
#include "battle/interface/effects/effects.h"
#include "battle/interface/effects/spawn.h"
#include "battle/interface/screen_math.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "core/graphic/projection.h"
#include "core/layer3d/scene_services.h"
#include "core/view/camera_snapshot.h"
#include "data/records.h"
#include "framework/sound/volume.h"
#include "support/data_fixture.h"
#include "support/pak_mount.h"
#include "support/temp_folder.h"
#include "widget/solid_box.h"

namespace effects_fixture {

using data_test::record_t;
using plovik::Interface::area_t;
using plovik::Interface::unit_id_t;
using request_t = plovik::core::layer3d::effect_request_t;
using S = plovik::data::singly_layout;
using E = plovik::data::effect_layout;

inline constexpr float kNone = NAN;

// A "btSingly" row.
inline record_t singly_row(int32_t id, int32_t effect, float height, float size, float height_factor,
                           float size_factor, int32_t flags = 0) {
  return record_t(S{}, id)
      .set(S::effect, effect)
      .set(S::height, height)
      .set(S::size_value, size)
      .set(S::height_factor, height_factor)
      .set(S::size_factor, size_factor)
      .set(S::flags, flags);
}

// A "btEffect" row of the number and size; tests set the rest.
inline record_t effect_row(int32_t id, int32_t effect, float size = 1.0f) {
  return record_t(E{}, id).set(E::effect, effect).set(E::size_value, size);
}

// One cell's area.
inline area_t cell_area(int32_t x, int32_t y) { return {x, y, x + 1, y + 1}; }

struct spawned_t {
  request_t request;
  int32_t effect_level = 0;
  int32_t voice_level = 0;
};

// When the white flash had faded in, began to fade out and was gone, in
// seconds after the frame that started it.
struct flash_times_t {
  double white = -1.0;
  double fading = -1.0;
  double gone = -1.0;
};

class EffectsFixture : public ::testing::Test {
 public:
  static constexpr int32_t kEffectLevel = 7000;
  static constexpr int32_t kVoiceLevel = 6000;

  void SetUp() override {
    saved_levels_ = {SoundEffectLevel, VoiceLevel};
    SoundEffectLevel = kEffectLevel;
    VoiceLevel = kVoiceLevel;
    saved_settings_ = AppSettings;
    saved_camera_ = plovik::graphic::camera_snapshot;
    plovik::graphic::camera_snapshot.eye = D3DXVECTOR3(3.0f, 40.0f, -60.0f);
    // The harness puts the table back when it ends.
    plovik::core::layer3d::services_t& s = plovik::core::layer3d::services();
    s.create_effect = [this](const request_t& request) {
      spawned.push_back({request, SoundEffectLevel, VoiceLevel});
      log.push_back("effect " + std::to_string(request.id) + " " + levels());
      return nullptr;
    };
    s.setup_effect_camera = [this] { log.push_back("camera"); };
    s.update_effects = [this](double time) {
      log.push_back("step " + std::to_string(time) + " " + levels());
    };
  }
  void TearDown() override {
    plovik::graphic::camera_snapshot = saved_camera_;
    AppSettings = saved_settings_;
    SoundEffectLevel = saved_levels_.first;
    VoiceLevel = saved_levels_.second;
  }

  static std::string levels() { return std::to_string(SoundEffectLevel) + "/" + std::to_string(VoiceLevel); }

  // Serves the two tables from now on (once per test).
  void tables(const std::vector<record_t>& singly, const std::vector<record_t>& effect = {}) {
    ASSERT_TRUE(folder_.made());
    ASSERT_TRUE(test_support::mount_pak(
        folder_ / "effects.pak",
        {{"data\\btSingly.dat", data_test::fld0(singly)}, {"data\\btEffect.dat", data_test::fld0(effect)}}));
    plovik::Interface::reset_effect_tables();
  }

  plovik::Interface::screen_t& screen() { return figures.screen(); }
  screen_test::screen_harness_t& harness() { return figures.harness(); }

  // Runs the command: pushed on the idle second queue, it starts at once.
  void run(const plovik::driver::node_ptr& command) {
    ASSERT_TRUE(command);
    plovik::driver::push(screen().driver_b(), command);
    EXPECT_TRUE(command->is_finished());
  }

  // A world point moved towards the camera as the travelling effects' ends
  // are, and the size scaled alike.
  static D3DXVECTOR3 pulled(D3DXVECTOR3 point, float* size = nullptr) {
    float scale = 1.0f;
    plovik::graphic::project_to_screen(point, size ? *size : scale, 0.5f);
    return point;
  }

  // The white flash's box on the core, or null.
  plovik::widget::solid_box_t* flash_box() {
    plovik::widget::solid_box_t* found = nullptr;
    harness().core().draws->for_each_in(plovik::Interface::white_t::kPriority,
                                        plovik::Interface::white_t::kPriority,
                                        [&](plovik::draw::node_t& node) {
                                          if (auto* box = dynamic_cast<plovik::widget::solid_box_t*>(&node))
                                            found = box;
                                        });
    return found;
  }

  // Steps live frames of `dt` until the flash is gone (at most 3 s).
  flash_times_t time_flash(double dt = 0.01) {
    flash_times_t times;
    double t = 0.0;
    for (int i = 0; i < 300; ++i) {
      harness().step(dt);
      t += dt;
      const plovik::widget::solid_box_t* box = flash_box();
      if (!box) {
        times.gone = t;
        break;
      }
      if (times.white < 0 && box->alpha >= 1.0) times.white = t;
      if (times.white >= 0 && times.fading < 0 && box->alpha < 1.0) times.fading = t;
    }
    return times;
  }

  actor_rows::actor_screen_t figures;
  std::vector<spawned_t> spawned;
  std::vector<std::string> log;

 private:
  test_support::temp_folder_t folder_{"effects"};
  std::pair<int32_t, int32_t> saved_levels_;
  app_settings_t saved_settings_;
  plovik::graphic::camera_snapshot_t saved_camera_;
};

}  // namespace effects_fixture
