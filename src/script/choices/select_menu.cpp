#include "script/choices/select_menu.h"

#include <string>

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/input/di_application.h"
#include "platform/dinput/key_state.h"
#include "platform/win32/active_window.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/host/script_host.h"
#include "script/host/script_vars.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/voice_services.h"

namespace {

constexpr int32_t kSelectMenuOptions = static_cast<int32_t>(0x80000000u);
constexpr int32_t kChoiceBattleFlag = 0x20000;
// The backlog's speaker name of a choice, and its cancel entry (CP932).
constexpr char kChoiceName[] = "\x91\x49\x91\xf0";                          // 選択
constexpr char kCancelText[] = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";  // キャンセル

int32_t item_height() { return static_cast<int32_t>(1.2 * MessageFontHeight); }

void read_mouse_again() {
  Scenario().wheel_total = kWheelRest;
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

void finish(CMenu* menu, int32_t result, int32_t code, const char* backlog_text, const char* sound) {
  SetScriptVar("Result", result);
  SetScriptVar("Code", code);
  RecordReplayChoice(GetScriptVar("Result"), GetScriptVar("Code"));
  if (backlog_text) MessageWindowServices().BacklogAddEntry(kChoiceName, backlog_text);
  VoiceServices().PlaySound(sound);
  if (CMenu::IsAlive(menu)) delete menu;
}

int32_t choose(CMenu* menu, int32_t index) {
  if (index < 0) return 0;
  choice_state_t& state = ChoiceState();
  const bool named = index < static_cast<int32_t>(menu->rows.size());
  const int32_t code = menu->rows.empty() ? 0 : menu->At(-1)->value;
  const char* script = GetScriptFileName(0);
  RecordChoice(script ? script : "", state.select_id, static_cast<uint32_t>(code));
  std::string text;
  if (named && !menu->rows[index]->text.empty()) text = menu->rows[index]->text;
  finish(menu, index, code, text.empty() ? nullptr : text.c_str(), "se001");
  return 1;
}

int32_t cancel(CMenu* menu) {
  if (!ChoiceState().cancel_allowed) return 0;
  finish(menu, -1, -1, kCancelText, "se002");
  read_mouse_again();
  return 1;
}

// The first shortcut pressed since the last check whose item may be chosen.
int32_t check_shortcuts(CSelectMenu* menu) {
  select_menu_input_t& input = SelectMenuInput();
  int32_t taken = -1;
  for (auto& [key, shortcut] : *menu->shortcuts) {
    const uint8_t now = input.key_down(key.first) ? 1 : 0;
    if (taken < 0 && now && shortcut.last_state == 0 && input.main_window_foreground() &&
        shortcut.item >= 0 && shortcut.item < static_cast<int32_t>(menu->rows.size()) &&
        (menu->rows[shortcut.item]->flags & 0x11) == 0)
      taken = shortcut.item;
    shortcut.last_state = now;
  }
  if (taken < 0) return 0;
  menu->current = taken;
  return choose(menu, taken);
}

bool default_key_down(int32_t key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
bool default_foreground() { return g_MainWindow && GetForegroundWindow() == g_MainWindow; }

}  // namespace

choice_state_t& ChoiceState() {
  static choice_state_t state;
  return state;
}

select_menu_input_t DefaultSelectMenuInput() { return {default_key_down, default_foreground}; }

select_menu_input_t& SelectMenuInput() {
  static select_menu_input_t input = DefaultSelectMenuInput();
  return input;
}

CMenu* MakeSelectMenu() {
  choice_state_t& state = ChoiceState();
  CMenu* menu = CMenu::Create(std::make_unique<CSelectMenu>(), 0, item_height(), SelectMenuEvent, nullptr,
                              kSelectMenuOptions);
  if (!menu) {
    state.menu_anchor = {};
    state.menu_colour = -1;
    return nullptr;
  }
  if (ChoiceServices().BattleOnScreen()) menu->flags |= kChoiceBattleFlag;
  state.anchors[menu] = state.menu_anchor;
  state.menu_anchor = {};
  LOGFONTA font = CMenu::DefaultFont();
  font.lfHeight = MessageFontHeight;
  menu->SetFont(font);
  menu->color = static_cast<D3DCOLOR>(state.menu_colour);
  SetClickWaitMarkVisible(false);
  return menu;
}

void PlaceSelectMenu() {
  choice_state_t& state = ChoiceState();
  CMenu* menu = state.menu;
  if (!menu) return;
  const bool frame = MessageWindowServices().SetUpMessageWindowFrame();
  const MessageWindow& window = CurrentWindow();
  int32_t bottom = SceneRect.bottom;
  if (frame && window.back_plane)
    bottom = static_cast<int32_t>(window.back_plane->y - window.back_plane->origin_y);
  const int32_t height = item_height();
  const int32_t items = static_cast<int32_t>(menu->rows.size());
  int32_t rows = height > 0 ? (bottom - SceneRect.top) / height - 4 : 0;
  if (static_cast<int64_t>(items + 1) * height <= bottom - SceneRect.top && rows > items) rows = items;
  menu->height_override = rows * height;
  menu->scroll = 0;
  CMenu::Layout(menu);
  choice_anchor_t anchor;
  if (auto found = state.anchors.find(menu); found != state.anchors.end()) anchor = found->second;
  const int32_t width = SceneRect.left + SceneRect.right;  // the scene is centred in the back buffer
  const int32_t full_height = SceneRect.top + SceneRect.bottom;
  const int32_t menu_width = menu->outer.right - menu->outer.left;
  menu->x_override =
      (width - menu_width) / 2 + static_cast<int32_t>((SceneRect.right - SceneRect.left) * (anchor.x - 0.5));
  menu->y_override = (full_height - menu->height_override) / 2 +
                     static_cast<int32_t>((SceneRect.bottom - SceneRect.top) * (anchor.y - 0.5));
  CMenu::Layout(menu);
}

int32_t SelectMenuEvent(CMenu* menu, int32_t event, intptr_t value, void*) {
  switch (event) {
    case kMenuDecide:
      return choose(menu, static_cast<int32_t>(value));
    case kMenuCancel:
      return cancel(menu);
    case kMenuUpdated: {
      auto* select = dynamic_cast<CSelectMenu*>(menu);
      if (!select || !select->shortcuts) return 0;
      return check_shortcuts(select);
    }
    case kMenuDestroy: {
      choice_state_t& state = ChoiceState();
      state.choice_shown = false;
      CurrentWindow().line_count = -1;
      state.anchors.erase(menu);
      if (state.menu == menu) state.menu = nullptr;
      read_mouse_again();
      CurrentWindow().name.clear();
      return 0;
    }
    default:
      return 0;
  }
}

void SetMenuAnchor(float x, float y) { ChoiceState().menu_anchor = {x, y}; }

void SetMenuColour(int32_t a, int32_t r, int32_t g, int32_t b) {
  ChoiceState().menu_colour = static_cast<int32_t>(
      ((static_cast<uint32_t>(a) & 0xFF) << 24) | ((static_cast<uint32_t>(r) & 0xFF) << 16) |
      ((static_cast<uint32_t>(g) & 0xFF) << 8) | (static_cast<uint32_t>(b) & 0xFF));
}
bool choice_services_t::ChoiceShown() { return ChoiceState().choice_shown; }
bool choice_services_t::ListMenusInactive() { return CMenu::AllInactive(); }
