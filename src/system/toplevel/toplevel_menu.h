// The top-level menus (system menu, message boxes, save and load menus): their
// common base, the record that lives while any of them is open, and the
// registry that owns the open ones, newest first.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "menu2/menu2.h"
#include "platform/base/win_types.h"

class toplevel_t;

// What a menu is, for the registry's questions.
enum class toplevel_kind_t { other, system_menu, messagebox, end_messagebox, save_menu, load_menu };

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
 public:
  // Lives while any top-level menu does. Its first making tells the listeners
  // "opened"; its end tells them "closed" with the interrupted flag.
  struct caller_t {
    caller_t();
    ~caller_t();
    caller_t(const caller_t&) = delete;
    caller_t& operator=(const caller_t&) = delete;
    bool interrupted = false;
  };

  // `system_menu`: the menu belongs to the system menu's chain (clear for a
  // menu a script opened directly).
  explicit toplevel_menu_t(bool system_menu, toplevel_kind_t kind = toplevel_kind_t::other);
  virtual ~toplevel_menu_t();
  toplevel_menu_t(const toplevel_menu_t&) = delete;
  toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

  // Keeps the result and leaves the registry; the registry's reference was
  // normally the last, so the menu ends at once. True when it was registered.
  virtual bool close(bool result);
  // The menu's decide (true) or cancel (false); `cell` is null without one.
  virtual void on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) = 0;

  bool system_menu() const { return system_menu_; }
  toplevel_kind_t kind() const { return kind_; }
  bool close_result() const { return close_result_; }
  const std::shared_ptr<menu2::CMenu2>& menu() const { return menu_; }
  const std::shared_ptr<toplevel_t>& layer() const { return layer_; }

 private:
  // Dropped in the reverse order: menu, layer, caller.
  std::shared_ptr<caller_t> caller_;
  bool system_menu_;
  toplevel_kind_t kind_;
  std::shared_ptr<toplevel_t> layer_;
  std::shared_ptr<menu2::CMenu2> menu_;
  bool close_result_ = false;
  // The menu's decide callback reaches this object only while it lives.
  std::shared_ptr<toplevel_menu_t*> self_;
};

// A top-level menu that also takes the window messages and the layer's tick.
class toplevel_menu_ex : public toplevel_menu_t {
 public:
  explicit toplevel_menu_ex(bool system_menu, toplevel_kind_t kind = toplevel_kind_t::other);
  ~toplevel_menu_ex() override;

  // False takes the message.
  virtual bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;

 private:
  int handler_key_;
};

// The registry. A menu is open while it is registered.
void register_toplevel_menu(std::shared_ptr<toplevel_menu_t> menu);
bool unregister_toplevel_menu(const toplevel_menu_t* menu);
const std::deque<std::shared_ptr<toplevel_menu_t>>& toplevel_menus();
size_t toplevel_menu_count();

// Closes every menu of the system menu's chain, front first; true when any
// was closed. Menus scripts opened directly stay.
bool close_toplevel_menus(bool result);
// Closes every menu, front first, each with result true.
void close_all_toplevel_menus();
// Close the first save (load) menu a script opened; true when there was one.
bool close_script_save_menu();
bool close_script_load_menu();

bool is_messagebox_open();      // a message box of either kind
bool is_end_messagebox_open();  // the quit question's box
bool is_toplevel_menu_open();   // a save or load menu

// The live caller record, made when none is alive.
std::shared_ptr<toplevel_menu_t::caller_t> acquire_toplevel_caller();
// Marks the live caller record interrupted, when one exists.
void mark_toplevel_interrupted();
