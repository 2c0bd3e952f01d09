// The scenario's choice menu: a list menu with shortcut keys, how it is made
// and placed over the scene, and how a choice or a cancel reaches the script
// ("Result", "Code", the replay record, the choice history and the backlog).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "menu/menu.h"

class CSelectMenu : public CMenu {
 public:
  struct shortcut_t {
    int32_t item = 0;
    uint8_t last_state = 255;  // 255: not read yet
  };
  // (virtual-key code, the "+" flag) in key order.
  using shortcut_table_t = std::map<std::pair<int32_t, bool>, shortcut_t>;

  ~CSelectMenu() override = default;
  // Null until the first shortcut is added.
  std::unique_ptr<shortcut_table_t> shortcuts;
};

struct choice_anchor_t {
  float x = 0.5f, y = 0.5f;
};

struct choice_state_t {
  CMenu* menu = nullptr;  // the menu being built by _param, or null
  bool choice_shown = false;
  choice_anchor_t menu_anchor;
  int32_t menu_colour = -1;  // ARGB; -1 the menu's own
  int32_t select_id = 0;
  bool cancel_allowed = false;
  int32_t default_item = -1;
  std::map<const CMenu*, choice_anchor_t> anchors;
};
choice_state_t& ChoiceState();

// What the menu reads of the keyboard; tests put their own in.
struct select_menu_input_t {
  bool (*key_down)(int32_t virtual_key);
  bool (*main_window_foreground)();
};
select_menu_input_t& SelectMenuInput();
select_menu_input_t DefaultSelectMenuInput();

// A new choice menu with the pending anchor and colour, or null.
CMenu* MakeSelectMenu();
// Sizes and places the current menu between the scene top and the window.
void PlaceSelectMenu();
int32_t SelectMenuEvent(CMenu* menu, int32_t event, intptr_t value, void* user);

// _SetMenuPos and _SetMenuColor.
void SetMenuAnchor(float x, float y);
void SetMenuColour(int32_t a, int32_t r, int32_t g, int32_t b);
