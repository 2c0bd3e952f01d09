// Grid menus on the toolkit fixture with exact text metrics: every font is 20
// pixels high, every byte of text 10 pixels wide and every line 20 high, so a
// line is 24 pixels. Text draws and pointer moves are recorded; decisions are
// logged as "D(c,r)" / "C(-)" with an "m" when the mouse caused them.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/font/d3d_font.h"
#include "menu2/menu2.h"
#include "menu2/menu2_pointer.h"
#include "menu2/menu2_text.h"
#include "toolkit_fixture.h"

namespace menu2_test {

struct text_draw_t {
  float x = 0.0f;
  float y = 0.0f;
  std::vector<float> offsets;
  std::string text;
  uint32_t extra_flags = 0;
  D3DCOLOR color = 0;
};

class menu2_fixture_t : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    menu2::text_engine_t& engine = menu2::TextEngine();
    engine.make_font = [this](int32_t, int32_t) -> std::shared_ptr<D3DFont> {
      ++fonts_made;
      if (!fonts_available) return nullptr;
      return std::make_shared<D3DFont>();
    };
    engine.height = [this](const D3DFont&) { return font_height; };
    engine.extent = [this](D3DFont&, const char* text, const char* end) {
      ++measures;
      const auto lines = 1 + std::count(text, end, '\n');
      return SIZE{static_cast<LONG>((end - text) * 10), static_cast<LONG>(lines * 20)};
    };
    engine.draw = [this](D3DFont&, float x, float y, const float* offsets, int32_t count, const char* text,
                         const char* end, uint32_t flags, D3DCOLOR color) {
      text_draw_t d{x, y, {}, std::string(text, end), flags, color};
      if (offsets) d.offsets.assign(offsets, offsets + 2 * count);
      draws.push_back(d);
    };
    menu2::PointerMover() = [this](int32_t x, int32_t y) { pointer_moves.push_back({x, y}); };
  }

  void TearDown() override {
    menus.clear();
    menu2::ResetTextEngine();
    menu2::ResetPointerMover();
    toolkit_fixture_t::TearDown();
  }

  // A menu at (x, y) of the size, with `columns` columns; decisions go to the
  // log. kAuto numbers are resolved at the first draw.
  std::shared_ptr<menu2::CMenu2> make_menu(float x, float y, float w, float h, size_t columns = 1) {
    auto menu = std::make_shared<menu2::CMenu2>(
        D3DXVECTOR2(x, y), D3DXVECTOR2(w, h),
        [this](menu2::CMenu2&, bool decided, const menu2::cell_t* cell, bool by_mouse) {
          std::string entry = decided ? "D" : "C";
          entry += cell ? "(" + std::to_string(cell->column) + "," + std::to_string(cell->row) + ")" : "(-)";
          if (by_mouse) entry += "m";
          decisions.push_back(entry);
        });
    menu->SetColumnCount(columns);
    menus.push_back(menu);
    menu2::GetRootWidgets().Sort();
    return menu;
  }

  // Appends `n` items "item" to a column; items whose row is in `flagged` get
  // the flags.
  static void fill(menu2::CMenu2& menu, int column, int n, uint32_t flags = 0,
                   std::vector<int> flagged = {}) {
    menu.SetCurrentColumn(column);
    for (int i = 0; i < n; ++i) {
      const bool marked = std::find(flagged.begin(), flagged.end(), i) != flagged.end();
      menu.AddItem(menu2::CMenu2Item(marked ? flags : 0, "item"));
    }
    menu.SetCurrentColumn(0);
  }

  // Feeds one event straight into the menu's input handler.
  uint32_t send(menu2::CMenu2& menu, menu2::Input_ID id, uint32_t kind, int32_t x = 0, int32_t y = 0,
                uint32_t flags = 0) {
    return menu.OnInput(menu2::SInputEvent{id, kind, x, y}, flags);
  }
  uint32_t press(menu2::CMenu2& menu, menu2::Input_ID id, int32_t x = 0, int32_t y = 0) {
    return send(menu, id, menu2::kInputPress, x, y);
  }
  uint32_t repeat(menu2::CMenu2& menu, menu2::Input_ID id, int32_t x = 0, int32_t y = 0) {
    return send(menu, id, menu2::kInputPress | menu2::kInputRepeat, x, y);
  }
  uint32_t release(menu2::CMenu2& menu, menu2::Input_ID id, int32_t x = 0, int32_t y = 0) {
    return send(menu, id, 0, x, y);
  }
  uint32_t move(menu2::CMenu2& menu, int32_t x, int32_t y) {
    return send(menu, menu2::INPUT_MOUSE_MOVE, 0, x, y);
  }

  std::string log() const {
    std::string out;
    for (const std::string& d : decisions) out += (out.empty() ? "" : " ") + d;
    return out;
  }

  int32_t font_height = 20;
  bool fonts_available = true;
  int fonts_made = 0;
  int measures = 0;
  std::vector<text_draw_t> draws;
  std::vector<POINT> pointer_moves;
  std::vector<std::string> decisions;
  std::vector<std::shared_ptr<menu2::CMenu2>> menus;
};

}  // namespace menu2_test
