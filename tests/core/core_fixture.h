// A headless engine core: fake host hooks (clock, window activity, device
// poll, top-level menus, cursor), a device object the tests fill directly,
// processes to stand on the stack, and nodes built from lambdas.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/process.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/general/draw_state.h"
#include "core/input/core_registry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "plib/pre_shared.h"

namespace core_test {

// Hands each advance straight to the stored function. An empty function would throw
// std::bad_function_call at the first walk, since nothing checks it here.
struct fn_advancer_t : plovik::advancer::node_t {
  explicit fn_advancer_t(std::function<void(const plovik::inputter::state_t&)> f, int32_t o = 0)
      : fn(std::move(f)) {
    order = o;
  }
  void advance(const plovik::inputter::state_t& state) override { fn(state); }
  std::function<void(const plovik::inputter::state_t&)> fn;
};

struct fn_inputter_t : plovik::inputter::node_t {
  explicit fn_inputter_t(std::function<void(plovik::inputter::state_t&)> f, int32_t o = 0)
      : fn(std::move(f)) {
    order = o;
  }
  void input(plovik::inputter::state_t& state) override { fn(state); }
  std::function<void(plovik::inputter::state_t&)> fn;
};

// Takes its priority and depth up front, so a test can place several drawers and watch the order
// in which their functions run.
struct fn_drawer_t : plovik::draw::node_t {
  fn_drawer_t(std::function<void()> f, plovik::draw::priority_id p, float d = 1.0f) : fn(std::move(f)) {
    priority = p;
    depth = d;
  }
  void draw(const plovik::draw::state_t&) override { fn(); }
  std::function<void()> fn;
};

// A process that counts its draws.
struct test_process_t : CProcess {
  explicit test_process_t(const char* name) : CProcess(name) {}
  bool Draw() override {
    ++draws;
    return true;
  }
  int draws = 0;
};

// The hooks read the members below at each call, so a test changes what the core sees by assigning
// clock, window_active or the cursor position. They capture this, which is why TearDown has to
// reset the host before the fixture goes.
class core_fixture_t : public ::testing::Test {
 protected:
  void SetUp() override {
    plovik::core::reset_host();
    auto& h = plovik::core::host();
    h.now = [this] { return clock; };
    h.main_window_active = [this] { return window_active; };
    h.pause_inactive = [this] { return pause_inactive; };
    h.toplevel_menu_count = [this] { return toplevel_menus; };
    h.poll_devices = [this] {
      ++polls;
      // An increment that wraps to 0 is moved on to 1, so the count never reads 0 after a poll.
      if (++devices.poll_count == 0) devices.poll_count = 1;
    };
    h.cursor_client_position = [this](float& x, float& y) {
      x = cursor_x;
      y = cursor_y;
      return true;
    };
    h.set_cursor_kind = [this](int32_t kind, bool reapply) {
      // Both arguments go into one number: kind 2 is logged as 2, and the same kind reapplied as
      // -102.
      cursor_kinds.push_back(reapply ? -kind - 100 : kind);
    };
    previous_devices = g_DIApplication;
    g_DIApplication = &devices;
    devices.repeat_delay = 0.5;
    devices.repeat_interval = 0.1;
    previous_interval = PresentParameters.PresentationInterval;
    plovik::core::forget_sub_step_minimum();
    plovik::input::core_registry().reset();
  }

  // Drops the cores and processes while the hooks and the device object still stand, and only then
  // restores the globals. A core goes here only if no test still holds a reference to it.
  void TearDown() override {
    cores.clear();
    processes.clear();
    g_DIApplication = previous_devices;
    PresentParameters.PresentationInterval = previous_interval;
    plovik::core::forget_sub_step_minimum();
    plovik::input::core_registry().reset();
    plovik::core::reset_host();
  }

  // The fixture keeps a reference of its own, so the core lives on until TearDown even when the
  // test drops the returned pointer.
  std::shared_ptr<plovik::core::core_t> make_core() {
    auto core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr);
    cores.push_back(core);
    return core;
  }

  // The plain pointer stays valid until TearDown: growth of the vector moves the unique_ptrs, not
  // the processes they own.
  test_process_t* push_process(const char* name) {
    processes.push_back(std::make_unique<test_process_t>(name));
    return processes.back().get();
  }

  // A fresh poll, as the frame does before updating the top process.
  void frame_poll() {
    // Leaves polls alone, unlike the poll_devices hook, so polls counts just the polls asked for
    // through the host.
    if (++devices.poll_count == 0) devices.poll_count = 1;
  }

  void set_vsync(bool on) {
    PresentParameters.PresentationInterval = on ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Has to follow the write above, so that a minimum kept from the old interval does not outlive
    // it.
    plovik::core::forget_sub_step_minimum();
  }

  double clock = 100.0;
  bool window_active = true;
  bool pause_inactive = false;
  size_t toplevel_menus = 0;
  int polls = 0;
  float cursor_x = 100, cursor_y = 100;
  std::vector<int32_t> cursor_kinds;
  DIApplication devices;
  DIApplication* previous_devices = nullptr;
  UINT previous_interval = 0;
  std::vector<std::shared_ptr<plovik::core::core_t>> cores;
  std::vector<std::unique_ptr<test_process_t>> processes;
};

}  // namespace core_test
