/*
 * Gives the top-level menus their common start and end and keeps the open ones alive. A menu's
 * constructor takes the shared caller record first, whose making tells the listeners "opened",
 * then the layer, and then builds its CMenu2. Its destructor lets go of the three in reverse, and
 * the end of the last record tells "closed". Construction does not register a menu;
 * register_toplevel_menu hands the registry an owning reference, and taking that out ends the menu
 * unless somebody else holds it.
 */
#include "system/toplevel/toplevel_menu.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/d3d_application.h"
#include "menu2/font.h"
#include "menu2/frame_appearance.h"
#include "menu2/widgets.h"
#include "system/toplevel/toplevel_layer.h"
#include "system/toplevel/toplevel_listeners.h"

namespace {

constexpr int32_t kMenuFacePreset = 2;

std::deque<std::shared_ptr<toplevel_menu_t>>& registry() {
  static std::deque<std::shared_ptr<toplevel_menu_t>> menus;
  return menus;
}

// Held weakly, because an owning static would keep the record alive and its destructor would not
// tell "closed" when the last menu goes.
std::weak_ptr<toplevel_menu_t::caller_t>& live_caller() {
  static std::weak_ptr<toplevel_menu_t::caller_t> caller;
  return caller;
}

template <class Pred>
std::shared_ptr<toplevel_menu_t> find_menu(Pred matches) {
  for (const auto& menu : registry())
    if (matches(*menu)) return menu;
  return nullptr;
}

// Closes `menu`; a close that left it registered takes it out all the same,
// so the loops above always make progress.
void close_menu(const std::shared_ptr<toplevel_menu_t>& menu, bool result) {
  // The base close already unregisters, so the second call then finds nothing. The caller must
  // hold its own reference across both calls, since the registry's goes in the first.
  menu->close(result);
  unregister_toplevel_menu(menu.get());
}

// A menu of the system menu's chain is passed over even when its kind matches. The result true
// ends up as the interrupted flag of the "closed" notification.
bool close_first_script_menu(toplevel_kind_t kind) {
  const auto menu =
      find_menu([kind](const toplevel_menu_t& m) { return m.kind() == kind && !m.system_menu(); });
  if (!menu) return false;
  close_menu(menu, true);
  return true;
}

}  // namespace

toplevel_menu_t::caller_t::caller_t() = default;

// The weak reference has expired by the time this runs, so a listener that opens a menu here gets
// a new record instead of the dying one.
toplevel_menu_t::caller_t::~caller_t() { notify_toplevel_listeners(false, interrupted); }

std::shared_ptr<toplevel_menu_t::caller_t> acquire_toplevel_caller() {
  std::shared_ptr<toplevel_menu_t::caller_t> caller = live_caller().lock();
  if (!caller) {
    caller = std::make_shared<toplevel_menu_t::caller_t>();
    // Stored before the listeners are told: one that opens a menu or marks an interruption during
    // the call then finds this record, and "opened" is not sent again.
    live_caller() = caller;
    notify_toplevel_listeners(true, false);
  }
  return caller;
}

void mark_toplevel_interrupted() {
  if (const auto caller = live_caller().lock()) caller->interrupted = true;
}

toplevel_menu_t::toplevel_menu_t(bool system_menu, toplevel_kind_t kind)
    : caller_(acquire_toplevel_caller()),
      system_menu_(system_menu),
      kind_(kind),
      layer_(get_toplevel()),
      self_(std::make_shared<toplevel_menu_t*>(this)) {
  const float a = menu2::CMenu2::kAuto;
  // No shared_ptr owns the object during construction, so shared_from_this cannot serve here. The
  // callback holds a weak reference to a cell with the plain pointer instead.
  std::weak_ptr<toplevel_menu_t*> self = self_;
  menu_ = std::make_shared<menu2::CMenu2>(
      D3DXVECTOR2(a, a), D3DXVECTOR2(a, a),
      [self](menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell, bool) {
        if (const auto owner = self.lock(); owner && *owner) (*owner)->on_decide(menu, decided, cell);
      });
  menu2::GetRootWidgets().BringToFront(menu_.get());
  const float unit = static_cast<float>(1.25 * SceneScale);
  // At SceneScale 1 the unit is 1.25 and the height trunc(25.5) = 25; very small scales stop at
  // 10.
  const int32_t height = std::max(10, static_cast<int32_t>(20.0f * unit + 0.5f));
  if (auto font = menu2::MakeFont(height, kMenuFacePreset, false)) menu_->SetFont(std::move(font));
  if (const auto& look = menu_->GetFrameAppearance(); look && look->frame_scale != 1.0f) {
    look->SetFrameScale(1.0f);
    menu_->dirty |= menu2::kDirtyLayout;
  }
}

// The cell is cleared first, so a decide callback fired while the menu is torn down finds null and
// not a half-destroyed object.
toplevel_menu_t::~toplevel_menu_t() {
  *self_ = nullptr;
  // Must come before the caller is dropped, which may send "closed" at once. One menu closed with
  // true is enough; a later false does not clear the flag.
  if (close_result_ && caller_) caller_->interrupted = true;
  menu_.reset();
  layer_.reset();
  caller_.reset();
}

// The result is stored first because the destructor reads it. Unregistering may destroy this
// object, so nothing may touch a member afterwards.
bool toplevel_menu_t::close(bool result) {
  close_result_ = result;
  return unregister_toplevel_menu(this);
}

toplevel_menu_ex::toplevel_menu_ex(bool system_menu, toplevel_kind_t kind)
    : toplevel_menu_t(system_menu, kind) {
  handler_key_ =
      layer()->add_message_handler([this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        return on_message(window, message, wparam, lparam);
      });
}

// Runs before the base destructor drops the layer, so the layer is still there to take the key.
// The handler captured a plain `this` and must not outlast the object.
toplevel_menu_ex::~toplevel_menu_ex() { layer()->remove_message_handler(handler_key_); }

void register_toplevel_menu(std::shared_ptr<toplevel_menu_t> menu) {
  if (menu) registry().push_front(std::move(menu));
}

bool unregister_toplevel_menu(const toplevel_menu_t* menu) {
  auto& menus = registry();
  const auto found =
      std::find_if(menus.begin(), menus.end(), [menu](const auto& m) { return m.get() == menu; });
  if (found == menus.end()) return false;
  // Taken out first: the menu's end runs with the registry already without it.
  const std::shared_ptr<toplevel_menu_t> leaving = std::move(*found);
  menus.erase(found);
  return true;
}

const std::deque<std::shared_ptr<toplevel_menu_t>>& toplevel_menus() { return registry(); }

size_t toplevel_menu_count() { return registry().size(); }

bool close_toplevel_menus(bool result) {
  bool closed = false;
  // The search starts afresh after each close, since a close changes the deque and may set off
  // listeners that change it too.
  while (const auto menu = find_menu([](const toplevel_menu_t& m) { return m.system_menu(); })) {
    close_menu(menu, result);
    closed = true;
  }
  return closed;
}

void close_all_toplevel_menus() {
  while (!registry().empty()) {
    // A copy, because a reference to the front element would dangle once the close erases it.
    const std::shared_ptr<toplevel_menu_t> front = registry().front();
    close_menu(front, true);
  }
}

bool close_script_save_menu() { return close_first_script_menu(toplevel_kind_t::save_menu); }
bool close_script_load_menu() { return close_first_script_menu(toplevel_kind_t::load_menu); }

bool is_messagebox_open() {
  return find_menu([](const toplevel_menu_t& m) {
           return m.kind() == toplevel_kind_t::messagebox || m.kind() == toplevel_kind_t::end_messagebox;
         }) != nullptr;
}

bool is_end_messagebox_open() {
  return find_menu([](const toplevel_menu_t& m) { return m.kind() == toplevel_kind_t::end_messagebox; }) !=
         nullptr;
}

bool is_toplevel_menu_open() {
  return find_menu([](const toplevel_menu_t& m) {
           return m.kind() == toplevel_kind_t::save_menu || m.kind() == toplevel_kind_t::load_menu;
         }) != nullptr;
}
