// The system menu and the message boxes over the top-level menus' fixture:
// the scenario's flags, the movie player, the screen mode, the save and load
// menus, the native box and the sounds are doubles; posted messages land in a
// list of the test's own.
#pragma once

#include <string>
#include <vector>

#include "../toplevel/toplevel_fixture.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/win32/messages.h"
#include "system/sysmenu/sysmenu_hooks.h"
#include "system/toplevel/message_flush.h"

namespace sysmenu_test {

struct posted_t {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const posted_t&) const = default;
};

class sysmenu_fixture_t : public toplevel_test::toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    sysmenu_hooks_t& h = SysmenuHooks();
    h.system_flag = [this](int32_t n) { return n >= 0 && n < 32 && (flags >> n & 1) != 0; };
    h.movie_playing = [this] { return movie; };
    h.full_screen = [this] { return full_screen; };
    h.open_save_menu = [this] {
      events.push_back("open save");
      return slot_menus_open;
    };
    h.open_load_menu = [this] {
      events.push_back("open load");
      return slot_menus_open;
    };
    h.read_mouse = [this] { events.push_back("read mouse"); };
    h.native_box = [this](const char* text, const char* caption, UINT style) {
      native_calls.push_back({text, caption, style});
      return native_answer;
    };
    h.play_sound = [this](const char* name) { events.push_back(name); };
    h.cursor_client_position = [](POINT& p) {
      p = {12, 34};
      return true;
    };
    FlushQueue().main_window = [] { return reinterpret_cast<HWND>(0x100); };
    FlushQueue().peek = [](MSG*, HWND, UINT, UINT, UINT) -> BOOL { return FALSE; };
    FlushQueue().post = [this](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> BOOL {
      posted.push_back({message, wparam, lparam});
      return TRUE;
    };
  }
  void TearDown() override {
    toplevel_fixture_t::TearDown();
    ResetSysmenuHooks();
    FlushQueue() = DefaultFlushQueue();
  }

  // A key pressed for one frame and released in the next.
  void tap(uint8_t key) {
    press(key);
    frame();
    press(key, false);
    frame();
  }
  // The layer's tick, which message boxes read their keys in.
  void tick() {
    if (const auto layer = find_toplevel()) layer->Update(1.0 / 60);
  }

  struct native_call_t {
    std::string text;
    std::string caption;
    UINT style;
  };

  uint32_t flags = 0b111;  // loading, saving, back to the title
  bool movie = false;
  bool full_screen = false;
  bool slot_menus_open = true;
  int native_answer = 0;
  std::vector<std::string> events;
  std::vector<posted_t> posted;
  std::vector<native_call_t> native_calls;
};

}  // namespace sysmenu_test
