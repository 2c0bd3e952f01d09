// The input object as start-up sets it up: a main window that has the focus,
// the mouse through raw input (delivered the way the window procedure does),
// the keyboard, and the log lines collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/di_application.h"
#include "platform/base/debug_output.h"
#include "platform/base/registry.h"
#include "platform/win32/active_window.h"
#include "platform/win32/window.h"
#include "support/scoped_home.h"
#include "support/sdl_events.h"

// Tests queue events with key, button or test_input, then call poll_at, which delivers them and
// polls. Tests that skip poll_at have to pump the events themselves.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    platform::set_debug_output_hook([this](std::string_view text) {
      // Line ends are cut off so that logged can compare whole lines.
      std::string line(text);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      log_.push_back(line);
    });
    test_input::hold_video();
    window_.reset(platform::win32::CreateGLWindow("main", 64, 64));
    // The skip leaves SetUp early but TearDown still runs, which is why it checks window_ before
    // using it.
    if (!window_) GTEST_SKIP() << "no offscreen video";
    test_input::focus(window_->sdl_id, true);
    test_input::pump();
    SetInputWindow(window_.get());
    ASSERT_EQ(CreateDIApplication(), S_OK);
    app_ = g_DIApplication;
    ASSERT_NE(app_, nullptr);
    platform::input::SetRawInputSink(
        [](void*, HWND, uint32_t, HRAWINPUT packet) {
          // Looks the object up on each packet, so a test may delete and recreate it.
          if (g_DIApplication) g_DIApplication->OnRawInput(packet);
        },
        nullptr);
    ASSERT_EQ(app_->SetMouseDevice(), S_OK);
    ASSERT_EQ(app_->SetKeyboardDevice(), S_OK);
  }

  void TearDown() override {
    // Keys and buttons are released and pumped while the window still exists, so none stays down
    // for the next test. The object goes before its window, and the log hook is removed before
    // log_ is destroyed.
    for (SDL_Scancode s : held_keys_) test_input::key(s, false);
    for (uint8_t b : held_buttons_) test_input::button(b, false);
    test_input::pump();
    DeleteDIApplication();
    SetInputWindow(nullptr);
    platform::input::SetRawInputSink(nullptr, nullptr);
    if (window_) {
      test_input::focus(window_->sdl_id, false);
      test_input::pump();
    }
    window_.reset();
    platform::set_debug_output_hook(nullptr);
    platform::registry_reset();
  }

  void key(SDL_Scancode s, bool down) {
    test_input::key(s, down);
    // A key stays listed even if the test releases it; TearDown then just sends a second release.
    if (down) held_keys_.push_back(s);
  }
  void button(uint8_t b, bool down) {
    test_input::button(b, down);
    if (down) held_buttons_.push_back(b);
  }
  // Hands out the pushed events, then polls at the given input clock.
  HRESULT poll_at(double clock) {
    // Pumping first makes the queued events count for this poll and not for the next.
    test_input::pump();
    app_->clock = clock;
    return app_->Poll();
  }
  bool logged(const std::string& line) const {
    for (const auto& l : log_)
      if (l == line) return true;
    return false;
  }
  void set_focus(bool focused) {
    test_input::focus(window_->sdl_id, focused);
    // Pumped at once, so the window's focus is already changed when the next poll looks at it.
    test_input::pump();
  }

  scoped_home_t home_;
  platform::win32::unique_window_t window_;
  DIApplication* app_ = nullptr;
  std::vector<std::string> log_;
  std::vector<SDL_Scancode> held_keys_;
  std::vector<uint8_t> held_buttons_;
};
