// The process-wide values both menu toolkits read: the screen and scene sizes,
// the scene scale, the 2-D draw depth, the settings, the pointer kind and the
// pointer's glide target. A test that opens a real device changes some of them
// (a small back buffer gives a scene scale far below 1), so the menu fixtures
// set the values their tests rely on and put back what they found.
#pragma once

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "framework/graphics/d3d_application.h"
#include "menu2/menu2_pointer.h"

namespace menu_test_support {

class screen_globals_t {
 public:
  // Remembers the current values, then sets the 1280 x 720 screen at scale 1,
  // the default settings and no glide target.
  void enter() {
    saved_ = values_t::current();
    entered_ = true;
    ScreenWidth = 1280;
    ScreenHeight = 720;
    SceneScale = 1.0;
    SceneRect = RECT{0, 0, 1280, 720};
    ScreenDepth = 0.0f;
    AppSettings = app_settings_t{};
    CursorKind = 1;
    PointerGlideTarget = {};
  }
  void leave() {
    if (entered_) saved_.put_back();
    entered_ = false;
  }

 private:
  struct values_t {
    int32_t screen_width = 0, screen_height = 0;
    double scene_scale = 1.0;
    RECT scene_rect{};
    float screen_depth = 0.0f;
    app_settings_t settings{};
    int32_t cursor_kind = 0;
    pointer_glide_target_t glide{};

    static values_t current() {
      return values_t{ScreenWidth, ScreenHeight, SceneScale, SceneRect,
                      ScreenDepth, AppSettings,  CursorKind, PointerGlideTarget};
    }
    void put_back() const {
      ScreenWidth = screen_width;
      ScreenHeight = screen_height;
      SceneScale = scene_scale;
      SceneRect = scene_rect;
      ScreenDepth = screen_depth;
      AppSettings = settings;
      CursorKind = cursor_kind;
      PointerGlideTarget = glide;
    }
  };
  values_t saved_;
  bool entered_ = false;
};

}  // namespace menu_test_support
