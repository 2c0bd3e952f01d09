/*
 * Builds the system menu, acts on the chosen item and decides when the menu may open or close.
 * Save and load go straight to their hooks, while screen mode, settings, title and quit are posted
 * to the main window as messages. Two of those commands come back through on_message, which
 * refreshes the mode label or clears the menus ahead of the settings dialog. An item is recognised
 * by its stored value, so a disabled one, holding 0, matches no action.
 */
#include "system/sysmenu/system_menu.h"

#include "platform/base/text_codec.h"
#include "platform/win32/messages.h"
#include "system/sysmenu/sysmenu_hooks.h"
#include "system/toplevel/message_flush.h"
#include "system/toplevel/toplevel_layer.h"

namespace {

constexpr uint32_t kSystemItemId = 0x10000;

bool flag(int32_t n) {
  const auto& ask = SysmenuHooks().system_flag;
  return ask && ask(n);
}

bool movie_playing() {
  const auto& ask = SysmenuHooks().movie_playing;
  return ask && ask();
}

void sound(const char* name) {
  if (SysmenuHooks().play_sound) SysmenuHooks().play_sound(name);
}

bool open_with(const std::function<bool()>& opener) { return opener && opener(); }

void add_item(menu2::CMenu2& menu, const char* text, int32_t value, bool enabled) {
  menu.AddItem(menu2::CMenu2Item(kSystemItemId, platform::utf8_to_cp932(text),
                                 enabled ? kSystemItemEnabled : kSystemItemDisabled,
                                 any::CAny(enabled ? value : kSystemMenuDisabled)));
}

bool is_system_menu(const toplevel_menu_t& menu) { return menu.kind() == toplevel_kind_t::system_menu; }

}  // namespace

const char* screen_mode_label() {
  const auto& full = SysmenuHooks().full_screen;
  return full && full() ? "ウィンドウ表示にする" : "フルスクリーンにする";
}

int32_t system_item_value(const menu2::CMenu2Item& item) {
  return item.value.is_integer() ? static_cast<int32_t>(item.value.int64_value()) : 0;
}

system_menu_t::system_menu_t() : toplevel_menu_ex(true, toplevel_kind_t::system_menu) {
  menu2::CMenu2& list = *menu();
  menu2::CMenu2::SOptions options = list.options();
  options.wrap_vertical = true;
  list.SetOptions(options);
  // Availability is sampled once, while the menu is being built; a flag that changes later does
  // not enable or disable an item already listed.
  const bool no_slot_menu = !is_toplevel_menu_open();
  const struct {
    const char* text;
    int32_t value;
    bool enabled;
  } items[] = {
      {"セーブ", kSystemMenuSave, no_slot_menu && flag(1)},
      {"ロード", kSystemMenuLoad, no_slot_menu && flag(0)},
      {screen_mode_label(), kSystemMenuScreenMode, true},
      {"環境設定", kSystemMenuSettings, true},
      {"タイトルに戻る", kSystemMenuTitle, flag(2)},
      {"ゲーム終了", kSystemMenuQuit, true},
      {"戻る", kSystemMenuBack, true},
  };
  // With save and load both disabled the first usable row is 2, the screen-mode item, which is
  // never disabled, so a row is found in every case.
  int first_enabled = -1, row = 0;
  for (const auto& item : items) {
    if (item.enabled && first_enabled < 0) first_enabled = row;
    add_item(list, item.text, item.value, item.enabled);
    ++row;
  }
  // The cursor starts on the first item that can be chosen.
  if (first_enabled > 0) list.SetCursorCell(0, first_enabled);
}

void system_menu_t::on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) {
  // Closing ends this object: it lives to the end of the handler.
  const std::shared_ptr<toplevel_menu_t> hold = shared_from_this();
  if (!decided) {
    sound("se002");
    close_toplevel_menus(false);
    return;
  }
  const menu2::CMenu2Item* item = cell ? menu.GetItem(*cell) : nullptr;
  if (!item) return;
  if (SysmenuHooks().read_mouse) SysmenuHooks().read_mouse();
  // Queued input is flushed before the action runs, so that what is left over from making the
  // choice does not reach whatever opens next.
  FlushKeyMessages();
  FlushMouseMessages();
  switch (system_item_value(*item)) {
    case kSystemMenuSave:
    case kSystemMenuLoad: {
      const sysmenu_hooks_t& h = SysmenuHooks();
      const bool save = system_item_value(*item) == kSystemMenuSave;
      // The system menu stays open under the save or load menu.
      sound(open_with(save ? h.open_save_menu : h.open_load_menu) ? "se001" : "se003");
      return;
    }
    case kSystemMenuBack:
      sound("se002");
      close_toplevel_menus(false);
      return;
    case kSystemMenuScreenMode:
      sound("se001");
      // The menu stays open here; its label changes only after the command has come back through
      // on_message.
      PostToMainWindow(WM_COMMAND, kCommandScreenMode, 0);
      return;
    case kSystemMenuSettings:
      sound("se001");
      close_toplevel_menus(false);
      PostToMainWindow(WM_COMMAND, kCommandSettings, 0);
      return;
    case kSystemMenuTitle:
      PostToMainWindow(WM_COMMAND, kCommandBackToTitle, 0);
      return;
    case kSystemMenuQuit:
      PostToMainWindow(WM_CLOSE, 0, 0);
      return;
    default:
      sound("se003");
      return;
  }
}

bool system_menu_t::on_message(HWND, UINT message, WPARAM wparam, LPARAM) {
  const std::shared_ptr<toplevel_menu_t> hold = shared_from_this();
  if (message == WM_COMMAND && LOWORD(wparam) == kCommandScreenMode) {
    // Posted rather than relabelled on the spot, so the label is worked out after the current
    // command has been dealt with.
    PostToMainWindow(kMessageScreenModeChanged, 0, 0);
    return true;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == kCommandSettings) {
    // The dialog opens on the repeated command, once every menu has gone.
    close_all_toplevel_menus();
    POINT point{};
    const auto& where = SysmenuHooks().cursor_client_position;
    // Posted ahead of the command, so the move is handled first. A pointer left of or above the
    // client area has negative coordinates; the mask keeps the low 16 bits, so x = -5 travels as
    // 0xFFFB and reads back as -5 when taken as signed.
    if (where && where(point))
      PostToMainWindow(WM_MOUSEMOVE, 0,
                       MAKELPARAM(static_cast<WORD>(point.x & 0xFFFF), static_cast<WORD>(point.y & 0xFFFF)));
    PostToMainWindow(WM_COMMAND, kCommandSettings, 0);
    return false;
  }
  if (message == kMessageScreenModeChanged) {
    const std::string label = platform::utf8_to_cp932(screen_mode_label());
    for (auto& item : menu()->GetCurrentColumn()) {
      // The comparison is between code page 932 strings, and a label that is already right causes
      // no new layout.
      if (!item || system_item_value(*item) != kSystemMenuScreenMode || item->text == label) continue;
      item->text = label;
      item->Touch();
      menu()->dirty |= menu2::kDirtyLayout;
    }
    return true;
  }
  return true;
}

bool open_system_menu() {
  for (const auto& menu : toplevel_menus())
    if (is_system_menu(*menu)) return false;
  register_toplevel_menu(std::make_shared<system_menu_t>());
  return true;
}

bool can_open_system_menu() {
  bool system_menu_open = false;
  for (const auto& menu : toplevel_menus()) system_menu_open |= is_system_menu(*menu);
  if (system_menu_open) {
    // Nothing of the system menu's chain is above it.
    for (const auto& menu : toplevel_menus())
      if (!is_system_menu(*menu) && menu->system_menu()) return false;
    return true;
  }
  // Asked only while no system menu is open, so a movie that starts later does not make this
  // answer false for an open one.
  return !flag(7) && !movie_playing();
}

bool toggle_system_menu() {
  // An open menu is closed without asking can_open_system_menu; that rule limits opening only.
  for (const auto& menu : toplevel_menus())
    if (is_system_menu(*menu)) return close_toplevel_menus(false);
  return can_open_system_menu() && open_system_menu();
}
