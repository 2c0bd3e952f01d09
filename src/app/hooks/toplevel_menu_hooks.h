// What the system layer's top-level menus (the system menu, its message
// boxes, the save and load menus) serve the window procedure and the frame.
// Null slots read as "closed" and the system menu as absent.
#pragma once

struct toplevel_menu_hooks_t {
  // Any top-level menu is open (the frame's top-level draw callbacks wait).
  bool (*any_open)();
  // A save or load menu is open (the window menu's save and load wait).
  bool (*save_load_menu_open)();
  bool (*system_menu_can_open)();
  // Opens or closes the system menu; true when it opened.
  bool (*toggle_system_menu)();
  bool (*message_box_open)();
  // The quit question is open.
  bool (*quit_box_open)();
};

// The one table, filled by the system menu's wiring.
inline toplevel_menu_hooks_t& TopLevelMenuHooks() {
  static constinit toplevel_menu_hooks_t table{};
  return table;
}
