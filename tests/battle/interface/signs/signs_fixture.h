// The cockpit's signs over the panels' engine core: stand-in sound buffers
// whose playing state and volume a test sets and reads, a recorder in place
// of the alert's sound player, the sound fade emptied before and after each
// test with its timer driven at explicit times, image rows for the signs'
// pictures and steps of 1/64 s, which add up exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../panels/panels_fixture.h"
#include "app/app_globals.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/signs/sound_fade.h"
#include "core/driver/driver.h"
#include "platform/win32/timers.h"

namespace signs_fixture {

constexpr double kTick = 1.0 / 64;

// What a stand-in buffer shows the test.
struct fake_state_t {
  bool playing = true;
  int32_t volume = 0;
  bool stopped = false;
  bool freed = false;
};

class fake_sound_t final : public plovik::Interface::fading_sound_t {
 public:
  explicit fake_sound_t(std::shared_ptr<fake_state_t> state) : state_(std::move(state)) {}
  ~fake_sound_t() override { state_->freed = true; }
  bool playing() override { return state_->playing; }
  int32_t volume() override { return state_->volume; }
  void set_volume(int32_t volume) override { state_->volume = volume; }
  void stop() override {
    state_->stopped = true;
    state_->playing = false;
  }

 private:
  std::shared_ptr<fake_state_t> state_;
};

// A list of one stand-in buffer per state.
inline plovik::Interface::sound_list_t fake_list(const std::vector<std::shared_ptr<fake_state_t>>& states) {
  plovik::Interface::sound_list_t list;
  for (const auto& state : states) list.push_back(std::make_unique<fake_sound_t>(state));
  return list;
}

// Every image the signs and the panels draw, ascending as the table is kept.
inline std::vector<data_test::record_t> sign_image_rows() {
  std::vector<int32_t> ids = {1000, 1003, 1004, 1011};
  for (int32_t id = 1014; id <= 1030; ++id) ids.push_back(id);
  for (int32_t id : {1100, 1101, 1103, 1105, 1107, 1108, 1109, 1110, 1200, 1201, 1202, 1203,
                     1204, 1205, 1206, 1207, 1208, 1231, 1232, 1233, 1234, 1300, 1301})
    ids.push_back(id);
  std::vector<data_test::record_t> rows;
  for (int32_t id : ids)
    rows.push_back(panels_fixture::image_row(id, id == 1232   ? panels_fixture::kBackWidth
                                                 : id == 1234 ? panels_fixture::kFillWidth
                                                              : 16.0f));
  return rows;
}

// A configuration whose entries are 0 but for the block markers, the
// integers and the doubles given.
inline std::string config_with(const std::map<size_t, int32_t>& integers,
                               const std::map<size_t, double>& doubles, size_t size = 210) {
  pdlWriter w(pdlWriter::array_root);
  for (size_t i = 0; i < size; ++i) {
    bool marker = false;
    for (uint32_t id : plovik::battle::kConfigMarkerIds) marker |= id == i;
    if (auto it = integers.find(i); it != integers.end())
      w.put_int(it->second);
    else if (auto d = doubles.find(i); d != doubles.end())
      w.put_double(d->second);
    else if (marker)
      w.put_uint(plovik::battle::kConfigMarker);
    else
      w.put_int(0);
  }
  return data_test::doc_bytes(w.finish());
}

// Empties the fade, kills its timer and lets it take sounds again.
inline void clear_fade() {
  plovik::Interface::end_sound_fade();
  plovik::Interface::sound_fade().enabled = 1;
}

class SignsTest : public panels_fixture::PanelsTest {
 protected:
  void SetUp() override {
    clear_fade();
    saved_player_ = plovik::Interface::collecting_player();
    plovik::Interface::collecting_player() = [this](const char* name, float volume) {
      played.push_back({name, volume});
      auto state = std::make_shared<fake_state_t>();
      played_states.push_back(state);
      return fake_list({state});
    };
    PanelsTest::SetUp();
    plovik::Interface::cockpit_setup_t setup;
    setup.race = panels_fixture::kHeroActor;
    setup.level = 3;
    setup.figures = {40, 2, 10, 5};
    setup.maxima = {50, 5, 100, 30};
    setup.floor_number = 2;
    harness().screen().setup_cockpit(setup);
    // Far enough ahead of any timer set during the test to find it due.
    next_tick_ = platform::timer_clock_ms() + 10'000'000;
  }
  void TearDown() override {
    PanelsTest::TearDown();
    clear_fade();
    plovik::Interface::collecting_player() = saved_player_;
    AppClosing = 0;
  }
  void configure() override {
    file("btImage", data_test::fld1(sign_image_rows(), plovik::data::image_layout::size));
  }

  // One firing of the timers, 100 ms after the last; how many fired.
  size_t tick() {
    const size_t fired = platform::pump_timers(next_tick_);
    next_tick_ += plovik::Interface::kFadeInterval;
    return fired;
  }
  void steps(int count) { harness().steps(count, kTick); }
  plovik::Interface::screen_t& screen() { return harness().screen(); }
  void run(const plovik::Interface::interface_t::command_t& command) {
    plovik::driver::push(screen().driver_b(), command);
    steps(1);
  }

  struct play_t {
    std::string name;
    float volume;
  };
  std::vector<play_t> played;
  std::vector<std::shared_ptr<fake_state_t>> played_states;

 private:
  plovik::Interface::collecting_player_t saved_player_;
  uint64_t next_tick_ = 0;
};

}  // namespace signs_fixture
