// The toolkit on the recording device: a fake host (clock, window activity,
// pointer position, cursor kind), an input object the tests fill directly,
// and widgets built from lambdas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../framework/graphics/graphics_fixture.h"
#include "app/app_globals.h"
#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "menu2/advancable.h"
#include "menu2/widgets.h"
#include "platform/d3d9/device_extras.h"
#include "screen_globals.h"

namespace toolkit_test {

// A widget whose draw and input are lambdas; it logs what it receives.
struct test_widget_t : menu2::CWidget, menu2::CHasChangeMouseCursor {
  explicit test_widget_t(std::string n, float x = 0, float y = 0) : CWidget(x, y), name(std::move(n)) {}
  void OnDraw(bool stencil_pass) override {
    // Logged before the lambda runs, so the lambda already sees its own call in the list.
    draws.push_back(stencil_pass);
    if (on_draw) on_draw(stencil_pass);
  }
  uint32_t OnInput(const menu2::SInputEvent& event, uint32_t flags) override {
    events.push_back(event);
    // Without a lambda the flags go back unchanged, which lets the event travel on to the next
    // widget.
    return on_input ? on_input(event, flags) : flags;
  }
  bool OnPlacePointer(bool now, bool force) override {
    // 2 stands for a call with now set and 1 for one without; force is not logged.
    placements.push_back(now ? 2 : 1);
    (void)force;
    return place_result;
  }
  void OnFrontOrderChanged(bool in_front) override { front_changes.push_back(in_front); }
  void OnTopChanged(bool top) override { top_changes.push_back(top); }
  bool OnDrawBounds(float out[4]) const override {
    // False means that no bounds are declared, and out is left untouched. The drawing code then
    // has to treat the widget as reaching everywhere.
    if (!bounds) return false;
    std::copy(bounds->begin(), bounds->end(), out);
    return true;
  }
  void set_takes_menu_focus(bool value) { takes_menu_focus_ = value; }

  std::string name;
  std::function<void(bool)> on_draw;
  // Declared draw bounds {left, top, right, bottom}; none: anywhere.
  std::optional<std::array<float, 4>> bounds;
  std::function<uint32_t(const menu2::SInputEvent&, uint32_t)> on_input;
  bool place_result = false;
  std::vector<bool> draws;
  std::vector<menu2::SInputEvent> events;
  std::vector<int> placements;
  std::vector<bool> front_changes;
  std::vector<bool> top_changes;
};

class toolkit_fixture_t : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    // The globals are remembered before anything here can change them, and TearDown puts them back
    // last, after the device is gone.
    globals_.enter();
    // reset_root resets fields but removes no widgets, so leftovers have to be caught here.
    ASSERT_EQ(menu2::GetRootWidgets().size(), 0u) << "a widget outlived its test";
    reset_root();
    plovik::core::reset_host();
    auto& h = plovik::core::host();
    // The host functions capture this fixture, so TearDown must reset the host before the fixture
    // is destroyed.
    h.now = [this] { return clock; };
    h.main_window_active = [this] { return window_active; };
    h.cursor_client_position = [this](float& x, float& y) {
      x = mouse_x;
      y = mouse_y;
      return true;
    };
    h.set_cursor_kind = [this](int32_t kind, bool) { cursor_kinds.push_back(kind); };
    h.wheel_enabled = [this] { return wheel_enabled; };
    input = std::make_unique<DIApplication>();
    input->repeat_delay = 0.5;
    input->repeat_interval = 0.1;
    input->wheel_delta = 120;
    input->wheel_threshold = 60;
    input->wheel_reset = 59;
    input->pad_min = -1000;
    input->pad_max = 1000;
    // A borrowed pointer: input keeps ownership, and TearDown clears the global before destroying
    // the object.
    g_DIApplication = input.get();
  }

  void TearDown() override {
    // The widgets go first, while the root, the input object and the device they may refer to
    // still exist.
    widgets.clear();
    g_DIApplication = nullptr;
    input.reset();
    reset_root();
    plovik::core::reset_host();
    graphics_test::app_fixture_t::TearDown();
    globals_.leave();
  }

  static void reset_root() {
    menu2::CWidgets& root = menu2::GetRootWidgets();
    root.DropBalloon();
    root.order_counter = 1;
    root.top_widget = nullptr;
    root.minimum_drawn_order = 0;
    root.input_queue.clear();
    root.input_reset_pending = true;
    root.ResetInput();
    root.hovered.reset();
    root.hover_seen = false;
    root.last_mouse_x = root.last_mouse_y = 0;
    root.pointer_window = 0;
    // Back to undetermined, so that a stencil depth found on one device is not used for the next.
    root.stencil_state = 0;
    root.stencil_max = 0;
    root.current_draw_frame = 2;
    root.previous_draw_frame = 1;
    root.cursor_kind = 1;
  }

  // The recording device with a depth-stencil format of choice.
  void open_device(D3DFORMAT depth = D3DFMT_D24S8) {
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    PresentParameters.EnableAutoDepthStencil = TRUE;
    PresentParameters.AutoDepthStencilFormat = depth;
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING), D3D_OK);
    // Borrowed from the application and assigned last, so a failed assert above leaves device_ as
    // it was.
    device_ = g_D3DApp->device;
  }

  // The fixture and the caller share ownership. To destroy a widget in the middle of a test, drop
  // both references.
  std::shared_ptr<test_widget_t> add(const std::string& name) {
    auto w = std::make_shared<test_widget_t>(name);
    widgets.push_back(w);
    return w;
  }

  // A widget drawn once, so it takes input from the next frame on.
  std::shared_ptr<test_widget_t> drawn_widget() {
    auto w = add("w");
    frame();
    // Input reaches only widgets drawn in the previous frame. The frame above provides that draw,
    // and clearing the log lets a test start from an empty list.
    w->events.clear();
    return w;
  }

  // One frame as the shell runs it: advance, draw, next frame numbers.
  void frame(double step = 1.0 / 60) {
    // The clock moves first, so the host's time already includes this step during AdvanceAll.
    // Input is handled there, before the draw, so a key pressed ahead of frame() arrives within
    // that same frame.
    clock += step;
    menu2::AdvanceAll(menu2::GetRootWidgets(), step);
    menu2::CWidgets::DrawAll(menu2::GetRootWidgets());
    menu2::GetRootWidgets().AdvanceFrameNumbers();
  }

  // 0x80 is the bit DirectInput sets for a key that is down. The key stays down over later frames
  // until it is released with down = false.
  void press(uint8_t code, bool down = true) { input->keys[code] = down ? 0x80 : 0; }

  // Names of the widgets, front first.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // The cast below holds only while the root contains nothing but test_widget_t objects.
    for (menu2::CWidget* w : menu2::GetRootWidgets().Widgets())
      out.push_back(static_cast<test_widget_t*>(w)->name);
    return out;
  }

  double clock = 100.0;
  bool window_active = true;
  float mouse_x = 10, mouse_y = 20;
  bool wheel_enabled = true;
  std::vector<int32_t> cursor_kinds;
  std::unique_ptr<DIApplication> input;
  std::vector<std::shared_ptr<test_widget_t>> widgets;

 private:
  menu_test_support::screen_globals_t globals_;
};

}  // namespace toolkit_test
