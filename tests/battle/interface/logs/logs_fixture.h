// The heads-up display's logs and waits on a battle screen over a real
// engine core: the cockpit of the harness's screen, a recorder in place of
// the heads-up sounds, input devices whose key, mouse and pad states the test
// sets, and the battle texts, all put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/cockpit/hud_sound.h"
#include "battle/interface/screen/implement.h"
#include "data/battle/btText.h"
#include "framework/input/di_application.h"
#include "support/screen_harness.h"

namespace logs_fixture {

struct played_t {
  std::string name;
  float volume;
};

class LogsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_sound_ = plovik::Interface::hud_sound();
    plovik::Interface::hud_sound() = [this](const char* name, float volume) {
      played.push_back({name, volume});
    };
    saved_input_ = g_DIApplication;
    devices = std::make_unique<DIApplication>();
    g_DIApplication = devices.get();
  }
  void TearDown() override {
    g_DIApplication = saved_input_;
    devices.reset();
    plovik::Interface::hud_sound() = saved_sound_;
    plovik::battle::reset_texts();
  }

  plovik::Interface::cockpit_t& cockpit() { return *harness.body().cockpit; }
  plovik::core::core_t& core() { return harness.core(); }

  // Game time in steps of at most `step` seconds, live and on top.
  void run_for(double seconds, double step = 0.05) {
    while (seconds > 1e-9) {
      const double now = seconds < step ? seconds : step;
      harness.step(now);
      seconds -= now;
    }
  }

  // A frame whose input nobody has claimed yet.
  static plovik::inputter::state_t input_frame() {
    plovik::inputter::state_t state;
    state.active = state.running = state.top = true;
    state.accept_input = true;
    return state;
  }

  std::vector<std::string> sound_names() const {
    std::vector<std::string> names;
    for (const played_t& p : played) names.push_back(p.name);
    return names;
  }

  screen_test::screen_harness_t harness;
  std::unique_ptr<DIApplication> devices;
  std::vector<played_t> played;

 private:
  plovik::Interface::hud_sound_t saved_sound_;
  DIApplication* saved_input_ = nullptr;
};

}  // namespace logs_fixture
