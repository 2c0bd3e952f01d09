// The list menu with fixed-metric text, a scripted input object, a fake
// pointer and a callback that records every code it hears.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/graphics/graphics_fixture.h"
#include "../menu2/screen_globals.h"
#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "platform/win32/messages.h"

namespace list_menu_test {

// Every byte is 10 pixels wide, every line 20 tall.
struct fake_font_t : menu_font_t {
  struct draw_t {
    int32_t x, y;
    std::string text;
    D3DCOLOR color;
  };
  explicit fake_font_t(const LOGFONTA& d) : description(d) {}
  // Counts bytes, not characters. "ab\nabcd" reaches 20, starts again at the newline and reaches
  // 40, giving 40 x 40; an empty string is 0 wide but still one line of 20.
  SIZE Extent(const char* text) override {
    LONG widest = 0, line = 0, lines = 1;
    for (const char* p = text; *p; ++p) {
      if (*p == '\n') {
        ++lines;
        line = 0;
      } else {
        widest = std::max(widest, line += 10);
      }
    }
    return SIZE{widest, lines * 20};
  }
  int32_t LineHeight() const override { return 20; }
  // Keeps a copy of the text, so the caller's buffer may change after the call.
  void Draw(int32_t x, int32_t y, const char* text, D3DCOLOR color) override {
    draws.push_back({x, y, text, color});
  }
  // What the menu asked for. It has no effect on the metrics: a font asked for at height 12 still
  // measures 20 per line.
  LOGFONTA description;
  std::vector<draw_t> draws;
};

// What the callback heard, and what it answers.
struct recorder_t {
  std::vector<std::pair<int32_t, intptr_t>> heard;
  // Answer by code; a code without an entry is answered with 0.
  std::map<int32_t, int32_t> answers;
  std::vector<float> depths_at_draw;  // ScreenDepth when code 15 came
  bool delete_on_decide = false;

  std::vector<int32_t> codes() const {
    std::vector<int32_t> out;
    for (const auto& h : heard) out.push_back(h.first);
    return out;
  }
  // The arguments of every hearing of one code.
  std::vector<intptr_t> arguments(int32_t code) const {
    std::vector<intptr_t> out;
    for (const auto& h : heard)
      if (h.first == code) out.push_back(h.second);
    return out;
  }
  // Codes other than the per-frame and drawing ones.
  std::vector<int32_t> events() const {
    std::vector<int32_t> out;
    for (const auto& h : heard)
      if (h.first != kMenuUpdated && h.first != kMenuBeforeDraw && h.first != kMenuBeforeRow &&
          h.first != kMenuAfterDraw && h.first != kMenuAllDrawn && h.first != kMenuPointerOver &&
          h.first != kMenuPointerOverScroll)
        out.push_back(h.first);
    return out;
  }

  // Static so that it fits the callback pointer; data is the recorder that make passed in. The
  // code is noted before anything else happens, so a hearing that deletes the menu is recorded
  // too.
  static int32_t callback(CMenu* menu, int32_t code, intptr_t argument, void* data) {
    auto* self = static_cast<recorder_t*>(data);
    self->heard.emplace_back(code, argument);
    if (code == kMenuBeforeDraw) self->depths_at_draw.push_back(ScreenDepth);
    // The menu is gone after the delete, so the function returns at once. The recorder belongs to
    // the test and stays valid.
    if (code == kMenuDecide && self->delete_on_decide) {
      delete menu;
      return 1;
    }
    auto it = self->answers.find(code);
    return it == self->answers.end() ? 0 : it->second;
  }
};

class list_menu_fixture_t : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    globals_.enter();
    // A leftover menu would still point at a recorder that no longer exists.
    ASSERT_TRUE(CMenu::List().empty()) << "a menu outlived its test";
    const int32_t zero[16] = {};
    CMenu::SetLayoutRecord(zero);
    CMenu::ResetInputState();
    CMenu::ReleaseDefaultFrame();

    MenuShell = menu_shell_t{};
    MenuShell.make_font = [](const LOGFONTA& d) -> menu_font_ptr {
      auto font = std::make_shared<fake_font_t>(d);
      // The fixture shares ownership, so a font can still be inspected after its menu has let go
      // of it.
      current->fonts.push_back(font);
      return font;
    };
    MenuShell.set_glide_target = [](int32_t x, int32_t y) { current->glides.push_back({x, y}); };
    MenuShell.warp_pointer = [](int32_t x, int32_t y) { current->warps.push_back({x, y}); };
    MenuShell.set_pointer_kind = [](int32_t kind) { current->pointer_kinds.push_back(kind); };
    MenuShell.create_balloon = [](int32_t, int32_t, const char* text) -> CBalloon* {
      current->balloon_texts.push_back(text);
      return nullptr;
    };
    // The capture-free shell lambdas above reach the fixture through this pointer, so it must be
    // set before a menu is made.
    current = this;

    plovik::core::reset_host();
    auto& h = plovik::core::host();
    // The host functions read the fixture's fields at the time of the call, so a test can change
    // them midway. They capture this, hence the reset_host in TearDown.
    h.main_window_active = [this] { return window_active; };
    h.cursor_client_position = [this](float& x, float& y) {
      x = static_cast<float>(mouse_x);
      y = static_cast<float>(mouse_y);
      return true;
    };
    h.wheel_enabled = [this] { return wheel_enabled; };

    input = std::make_unique<DIApplication>();
    // Four default steps of update() add up to exactly 0.5 and two to 0.25; these binary fractions
    // carry no rounding error.
    input->repeat_delay = 0.5;
    input->repeat_interval = 0.25;
    input->wheel_delta = 120;
    input->wheel_threshold = 60;
    input->wheel_reset = 59;
    input->pad_min = -1000;
    input->pad_max = 1000;
    g_DIApplication = input.get();
  }

  void TearDown() override {
    // The tests' recorders are gone by now.
    for (CMenu* menu : CMenu::List()) menu->callback = nullptr;
    CMenu::DeleteAll();
    CMenu::ResetInputState();
    CMenu::ReleaseDefaultFrame();
    // Cleared before the input object is destroyed, so the global never points at freed memory.
    g_DIApplication = nullptr;
    input.reset();
    plovik::core::reset_host();
    // Takes out the lambdas that use current before current becomes null.
    MenuShell = DefaultMenuShell();
    current = nullptr;
    graphics_test::app_fixture_t::TearDown();
    globals_.leave();
  }

  // A menu of rows "row0".. made by Create at y = 100 with row height 30.
  CMenu* make(recorder_t& recorder, int32_t row_count, int32_t flags = 0, int32_t y = 100,
              int32_t row_height = 30) {
    // The menu is reached through a raw pointer and ends with delete or DeleteAll. The recorder
    // must outlive it unless the callback is cleared first.
    CMenu* menu = CMenu::Create(std::make_unique<CMenu>(), y, row_height, recorder_t::callback, &recorder,
                                flags | kMenuKeepOpeningKey);
    if (!menu) return nullptr;
    for (int32_t i = 0; i < row_count; ++i) {
      CMenuItem row;
      row.text = "row" + std::to_string(i);
      menu->AddItem(row);
    }
    return menu;
  }

  // A picture record of the given surface size (no device texture).
  CMenu::texture_ptr picture(int32_t width, int32_t height) {
    auto* t = new D3DTexture();
    t->texture_width = width;
    t->texture_height = height;
    return CMenu::texture_ptr(t, [](D3DTexture* p) { p->Release(); });
  }

  // One frame of the menus, then the state becomes the previous poll's.
  void update(double step = 0.125) {
    CMenu::UpdateAll(step);
    // Copied after the update, so a new press differs from the previous state for one frame;
    // copying first would hide it from the menus.
    std::copy(std::begin(input->keys), std::end(input->keys), std::begin(input->keys_previous));
    input->mouse_previous = input->mouse;
    input->pad_previous = input->pad_state;
    // Wheel movement belongs to a single frame, while keys and buttons stay down until a test
    // releases them.
    input->mouse.wheel = 0;
  }
  // 0x80 is the bit DirectInput sets for a key that is down.
  void key(uint8_t code, bool down = true) { input->keys[code] = down ? 0x80 : 0; }
  void button(int index, bool down = true) { input->mouse.buttons[index] = down ? 0x80 : 0; }
  void move_pointer(int32_t x, int32_t y) {
    // The position is stored before the message goes out, so a handler that asks the host gets the
    // new one. Setting mouse_x directly moves the pointer without a message.
    mouse_x = x;
    mouse_y = y;
    CMenu::FilterMessage(nullptr, WM_MOUSEMOVE, 0, 0);
  }

  // The newest font made, or null when there is none; fonts keeps ownership.
  fake_font_t* last_font() const { return fonts.empty() ? nullptr : fonts.back().get(); }

  static inline list_menu_fixture_t* current = nullptr;
  std::unique_ptr<DIApplication> input;
  // Starts off the screen, so no menu lies under the pointer until a test moves it.
  int32_t mouse_x = -100, mouse_y = -100;
  bool window_active = true;
  bool wheel_enabled = true;
  std::vector<std::shared_ptr<fake_font_t>> fonts;
  std::vector<std::pair<int32_t, int32_t>> glides, warps;
  std::vector<int32_t> pointer_kinds;
  std::vector<std::string> balloon_texts;

 private:
  menu_test_support::screen_globals_t globals_;
};

}  // namespace list_menu_test
