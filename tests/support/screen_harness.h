// A battle screen over a real engine core for the screen's tests: a frame
// stepper that sets each step's game time and its live and on-top flags, the
// graphics layer's recording device, and recorders for the sounds the screen
// plays, the scenario requests it queues and the commands its queues run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/layer3d/scene_services.h"
#include "core/process/has_adv.h"
#include "platform/d3d9/device_extras.h"
#include "plib/setting.h"
#include "stratum/grid/stratum.h"

struct IDirect3DDevice9;

namespace screen_test {

// One command the queues ran: its class, its unit (0 for none), and the game
// time of the step in which it was first seen running and in which it had
// finished (a command that started and finished between two looks gets that
// step's time for both).
struct trace_entry_t {
  std::string kind;
  plovik::Interface::unit_id_t unit = 0;
  double start = 0;
  double finish = -1;  // -1 while it runs
  char queue = 0;      // 'a' or 'b'
};

struct sound_entry_t {
  std::string name;
  float volume = 0;
};

class screen_harness_t {
 public:
  // `with_screen`: false makes the core, its layers and the floor only, for a
  // test that makes its screens itself.
  explicit screen_harness_t(bool with_screen = true);
  ~screen_harness_t();
  screen_harness_t(const screen_harness_t&) = delete;
  screen_harness_t& operator=(const screen_harness_t&) = delete;

  // One core step: every advancer of the core with a frame state carrying
  // `game_time`, `live` and `on_top`; the trace follows the queues.
  void step(double game_time = 1.0 / 60, bool live = true, bool on_top = true);
  void steps(int count, double game_time = 1.0 / 60, bool live = true, bool on_top = true);
  // The game time the live steps have added up to.
  double now() const { return now_; }

  // A screen of this core (installed while it lives), or the harness's own.
  std::unique_ptr<plovik::Interface::screen_t> make_screen();
  plovik::Interface::screen_t& screen() { return *screen_; }
  plovik::Interface::implement_t& body() { return screen_->body(); }
  // Destroys the harness's screen (the facade goes back to the default).
  void release_screen();
  bool has_screen() const { return screen_ != nullptr; }

  plovik::core::core_t& core() { return *core_; }
  plovik::core::has_3d_t::implement_t& layer() { return *layer_; }
  plovik::core::has_adv_t& adv() { return *adv_; }
  plovik::stratum::stratum_t& floor() { return *floor_; }
  IDirect3DDevice9* device() const { return device_; }
  // Makes the recording device's state reads fail: all of them, or those
  // `which` picks; false or an empty function lets them succeed again.
  void fail_state_reads(bool fail) { platform::d3d9::set_state_reads_fail(device_, fail); }
  void fail_state_reads(platform::d3d9::failing_read_t which) {
    platform::d3d9::set_failing_state_reads(device_, std::move(which));
  }

  // "BtlSkipEnable" as the screen reads it.
  void set_skip_enabled(bool on) { skip_value_ = on ? 1 : 0; }

  // Recorders.
  std::vector<sound_entry_t> sounds;
  const std::deque<plovik::core::script_call_t>& requests() const { return adv_->calls; }
  std::vector<trace_entry_t> trace;
  // The trace's kinds in order, for a quick comparison.
  std::vector<std::string> trace_kinds() const;

 private:
  struct watched_t;
  void hook_screen(plovik::Interface::screen_t& screen);
  void look();
  void look_at_queue(plovik::driver::container_t* queue, char name);

  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer_;
  std::shared_ptr<plovik::core::core_t> core_;
  std::unique_ptr<plovik::core::has_adv_t> adv_;
  std::unique_ptr<plovik::stratum::stratum_t> floor_;
  std::unique_ptr<plovik::Interface::screen_t> screen_;
  IDirect3DDevice9* device_ = nullptr;
  plovik::core::layer3d::services_t saved_services_;
  int32_t skip_value_ = 0;
  ::setting_t skip_setting_;
  const ::setting_t* saved_skip_ = nullptr;
  std::vector<watched_t> watched_;
  double now_ = 0;
};

}  // namespace screen_test
