#include "script/message/message_buttons.h"

#include <algorithm>
#include <cstdio>

#include "app/app_globals.h"
#include "app/frame/process.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "menu/menu.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/backlog/backlog.h"
#include "script/choice_services.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"
#include "script/system_layer_services.h"
#include "script/voice_services.h"

namespace {

constexpr const char* kButtonNames[kBarButtons] = {"SKIP", "AUTO",  "LOG",  "MENU",
                                                   "SAVE", "QSAVE", "LOAD", "QLOAD"};
constexpr const char* kStateWords[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};
constexpr int32_t kQuickSaveCommand = 40400;
constexpr int32_t kQuickLoadCommand = 40200;

std::array<ISprite*, 2> frames{};
bool frame_resource_checked = false;
bool frame_resource_exists = false;

int32_t screen_width() {
  return PresentParameters.BackBufferWidth ? static_cast<int32_t>(PresentParameters.BackBufferWidth) : 1280;
}
int32_t screen_height() {
  return PresentParameters.BackBufferHeight ? static_cast<int32_t>(PresentParameters.BackBufferHeight) : 720;
}

bool empty_rect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void release_buttons() {
  for (ISprite*& sprite : ButtonBar().sprites) {
    delete sprite;
    sprite = nullptr;
  }
}

// The pointer goes to a client point through the system cursor.
void move_system_pointer(POINT to) {
  POINT screen = to;
  if (g_MainWindow) ClientToScreen(g_MainWindow, &screen);
  SetCursorPos(screen.x, screen.y);
}
void (*pointer_mover)(POINT) = move_system_pointer;
void move_pointer(POINT to) { pointer_mover(to); }

}  // namespace

void button_bar_t::Forget() {
  for (RECT& r : rects) r = {kUnsetRect, 0, 0, 0};
  bar = {kUnsetRect, 0, 0, 0};
  hot_zone = {kUnsetRect, 0, 0, 0};
  side = 0;
}

button_bar_t& ButtonBar() {
  static button_bar_t bar;
  return bar;
}

void SetBarPointerMover(void (*move)(POINT to)) { pointer_mover = move ? move : move_system_pointer; }

ISprite* WindowFrame(int32_t index) { return frames[index == 1 ? 1 : 0]; }

void ForgetFrameResource() { frame_resource_checked = false; }

void ReleaseFrameParts() {
  release_buttons();
  for (ISprite*& frame : frames) {
    delete frame;
    frame = nullptr;
  }
  ButtonBar().Forget();
}

bool LoadMessageFrame() {
  ScenarioRunState& state = Scenario();
  const int32_t index = state.current_window == 1 ? 1 : 0;
  if (frames[index]) return true;
  if (index == 1) {
    state.current_window = 0;
    LoadMessageFrame();
    state.current_window = 1;
  }
  MessageWindow& window = MessageWindows()[index];
  const int32_t L = LineHeight();
  const int32_t o = -L;
  const int32_t t = static_cast<int32_t>(1.45 * o);
  const int32_t origin_x = SceneRect.left;
  const int32_t origin_y = index == 0 ? SceneRect.bottom : SceneRect.top - t / 2 - 4 * t + o / 2 - 3 * o;
  button_bar_t& bar = ButtonBar();
  if (index == 0) bar.Forget();

  std::string name = window.frame_name;
  if (!name.empty() && name[0] == '*') return false;
  if (name.empty()) {
    if (!frame_resource_checked) {
      frame_resource_checked = true;
      const char* path = GetResourcePath(RESOURCE_FOLDER::SPRITE, "message");
      frame_resource_exists = path && FileExists(path);
    }
    if (!frame_resource_exists) return false;
    name = "message";
  }
  ISprite* frame = CreateSprite(name.c_str(), 1);
  if (!frame) return false;
  frame->SetAnimation("FRAME", kSpritePlaying, 0);
  frame->texture_filter = SceneScale == 1.0 ? 1 : 2;
  frame->scale_x = frame->scale_y = static_cast<float>(SceneScale > 0 ? SceneScale : 1.0);
  frame->x = static_cast<float>(origin_x);
  frame->y = static_cast<float>(origin_y);
  frames[index] = frame;

  if (index == 0) {
    release_buttons();
    for (int32_t i = 0; i < kBarButtons; ++i) {
      auto* button = new ISprite(*frame);
      button->serial = NextSpriteSerial();
      bar.sprites[i] = button;
      SetButtonLook(i);
    }
    GetBarRect();
    PlaceButtons();
  }

  window.left = origin_x;
  window.bottom = origin_y;
  if (const sprite_anchor_list_t* anchors = frame->CurrentAnchors()) {
    const double s = frame->scale_x;
    for (int32_t n = 0; n < anchors->count && n < 4 && anchors->points; ++n) {
      const int32_t point = anchors->points[n];
      const int32_t px = static_cast<int32_t>(SpriteAnchorX(point) * s);
      const int32_t py = static_cast<int32_t>(SpriteAnchorY(point) * s);
      switch (n) {
        case 0:
          window.mark_x = px + SceneRect.left;
          window.mark_y = origin_y + py;
          break;
        case 1:
          window.name_x = px;
          window.name_y = py + o / 2 + origin_y;
          break;
        case 2:
          window.text_x = px;
          window.text_y = origin_y + py;
          break;
        default:
          break;  // the face's place: the face layout keeps its own
      }
    }
  }
  if (index == 0) bar.split_y = window.text_y - t;
  return true;
}

void SetButtonLook(int32_t index) {
  button_bar_t& bar = ButtonBar();
  if (index < 0 || index >= kBarButtons || !bar.sprites[index]) return;
  char name[32];
  const int32_t state = std::clamp(bar.states[index], 0, 3);
  std::snprintf(name, sizeof name, "%s_%s", kButtonNames[index],
                bar.enabled[index] ? kStateWords[state] : "DISABLE");
  bar.sprites[index]->SetAnimation(name, kSpritePlaying, 0);
}

bool SetButtonState(int32_t index, int32_t state) {
  button_bar_t& bar = ButtonBar();
  if (index < 0 || index >= kBarButtons || state < 0 || state > 3 || bar.states[index] == state) return false;
  bar.states[index] = state;
  SetButtonLook(index);
  const ScenarioRunState& s = Scenario();
  if (state == kButtonOver && bar.enabled[index] && !s.skip_mode && !(index == kAuto && s.auto_mode))
    VoiceServices().PlaySound("se004");
  return true;
}

bool SetButtonEnabledState(int32_t index, bool enabled, int32_t state) {
  if (index < 0 || index >= kBarButtons || state < 0 || state > 3) return false;
  ButtonBar().enabled[index] = enabled ? 1 : 0;
  if (!SetButtonState(index, state)) SetButtonLook(index);
  return true;
}

bool GetButtonRect(int32_t index, RECT* rect, bool retain) {
  button_bar_t& bar = ButtonBar();
  if (index < 0 || index >= kBarButtons) return false;
  RECT& cached = bar.rects[index];
  if (cached.left != kUnsetRect && !empty_rect(cached)) {
    if (rect) *rect = cached;
    return true;
  }
  RECT found{0, 0, 0, 0};
  if (ISprite* sprite = bar.sprites[index]) {
    found = sprite->bounds;
    // Not drawn yet: the rectangle a draw would give, without drawing (a
    // transparent draw would cost the first frame a texture and a program).
    if (empty_rect(found) && g_D3DApp && g_D3DApp->device) {
      sprite->bounds = sprite->MeasureBounds();
      found = sprite->bounds;
    }
  }
  if (empty_rect(found)) {
    if (!retain) cached = {kUnsetRect, 0, 0, 0};
    return false;
  }
  cached = found;
  if (rect) *rect = found;
  return true;
}

RECT GetBarRect() {
  button_bar_t& bar = ButtonBar();
  if (bar.bar.left != kUnsetRect) return bar.bar;
  RECT u{0, 0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < kBarButtons; ++i) {
    RECT r;
    if (!GetButtonRect(i, &r)) continue;
    u = any ? RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                   std::max(u.bottom, r.bottom)}
            : r;
    any = true;
  }
  if (any) bar.bar = u;
  return u;
}

int32_t BarSideOf(const RECT& b, int32_t width, int32_t split_y) {
  const int32_t w = b.right - b.left, h = b.bottom - b.top;
  if (w < 1 || h < 1) return 0;
  if (w < h) return (b.left + b.right) / 2 >= width / 2 ? -1 : -2;
  return (b.top + b.bottom) / 2 < split_y ? 1 : 2;
}

int32_t GetBarSide() {
  button_bar_t& bar = ButtonBar();
  if (bar.side == 0) bar.side = BarSideOf(GetBarRect(), screen_width(), bar.split_y);
  return bar.side;
}

RECT HotZoneOf(int32_t side, const RECT& b, int32_t width, int32_t height, double scale) {
  const int32_t m = static_cast<int32_t>(16 * scale), n = static_cast<int32_t>(32 * scale);
  switch (side) {
    case 1:
      return {-m, b.top < n ? -m : b.top - m, width + m, b.bottom + m};
    case 2:
      return {-m, b.top - m, width + m, height - b.bottom < n ? height + m : b.bottom + m};
    case -2:
      return {b.left < n ? -m : b.left - m, -m, b.right + m, height + m};
    case -1:
      return {b.left - m, -m, width - b.right < n ? width + m : b.right + m, height + m};
    default:
      return {0, 0, 0, 0};
  }
}

RECT GetBarHotZone() {
  button_bar_t& bar = ButtonBar();
  if (bar.hot_zone.left == kUnsetRect)
    bar.hot_zone = HotZoneOf(GetBarSide(), GetBarRect(), screen_width(), screen_height(), SceneScale);
  return bar.hot_zone;
}

void PlaceButtons() {
  button_bar_t& bar = ButtonBar();
  float x = static_cast<float>(SceneRect.left), y = static_cast<float>(SceneRect.bottom);
  if (bar.slide < 1) {
    const double r = 1 - bar.slide;
    const RECT b = GetBarRect();
    switch (GetBarSide()) {
      case 1:
        y -= static_cast<float>((b.bottom - b.top) * r);
        break;
      case 2:
        y += static_cast<float>((b.bottom - b.top) * r);
        break;
      case -2:
        x -= static_cast<float>((b.right - b.left) * r);
        break;
      case -1:
        x += static_cast<float>((b.right - b.left) * r);
        break;
      default:
        break;
    }
  }
  if (frames[0]) {
    frames[0]->x = static_cast<float>(SceneRect.left);
    frames[0]->y = static_cast<float>(MessageWindows()[0].bottom);
  }
  for (ISprite* sprite : bar.sprites) {
    if (!sprite) continue;
    sprite->x = x;
    sprite->y = y;
  }
}

bool IsBarUsable() {
  const MessageWindow& window = CurrentWindow();
  return window.visibility == 2 && WindowFrame(Scenario().current_window) && Scenario().windows_shown &&
         Scenario().wait_ms == 0 && CMenu::AllInactive() && !GetBacklog().window;
}

bar_conditions_t CurrentBarConditions() {
  bar_conditions_t c;
  const ScenarioRunState& s = Scenario();
  const CProcess* top = CProcess::Top();
  c.script_on_top = top && top->GetName() == "Script";
  c.scenario_menu = !CMenu::AllInactive();
  c.input_blocked = s.input_locked;
  c.toplevel_menu = SystemLayerServices().ToplevelMenuOpen();
  c.input_hold = SystemLayerServices().InputHold();
  c.skip_mode = s.skip_request || s.skip_mode;
  c.auto_mode = s.auto_mode;
  c.skip_allowed = !s.skip_disabled;
  c.backlog_open = GetBacklog().IsWindowOpen();
  c.backlog_hold = GetBacklog().window != nullptr && !c.backlog_open;
  c.log_empty = GetBacklog().entries.empty();
  c.older_menus_inactive = ChoiceServices().ListMenusInactive();
  c.system_menu_may_open = SystemLayerServices().SystemMenuMayOpen();
  c.saving_allowed = SystemLayerServices().SavingAllowed();
  c.loading_allowed = SystemLayerServices().LoadingAllowed();
  c.quick_slot_filled = c.loading_allowed && SystemLayerServices().QuickLoadSlotFilled();
  return c;
}

bool CanButtonActWith(int32_t index, const bar_conditions_t& c) {
  const bool base = c.script_on_top && !c.scenario_menu && !c.input_blocked && !c.toplevel_menu;
  const bool free_modes = base && !c.input_hold && !c.backlog_open && c.older_menus_inactive;
  switch (index) {
    case kSkip:
      return c.skip_mode || (free_modes && c.skip_allowed);
    case kAuto:
      return c.auto_mode || free_modes;
    case kLog:
      return base && !c.input_hold && !c.backlog_hold && !c.log_empty;
    case kMenu:
      return base && c.system_menu_may_open;
    case kSave:
      return base && c.system_menu_may_open && c.saving_allowed;
    case kQuickSave:
      return base && c.saving_allowed;
    case kLoad:
      return base && c.system_menu_may_open && c.loading_allowed;
    case kQuickLoad:
      return base && c.loading_allowed && c.quick_slot_filled;
    default:
      return false;
  }
}

bool CanButtonAct(int32_t index) { return CanButtonActWith(index, CurrentBarConditions()); }

void RefreshButtons() {
  button_bar_t& bar = ButtonBar();
  const bar_conditions_t c = CurrentBarConditions();
  for (int32_t i = 0; i < kBarButtons; ++i) {
    const uint8_t enabled = CanButtonActWith(i, c) ? 1 : 0;
    if (enabled == bar.enabled[i]) continue;
    bar.enabled[i] = enabled;
    SetButtonLook(i);
  }
}

int32_t UpdateButtonHover(POINT pointer, bool pointer_driven, bool force) {
  button_bar_t& bar = ButtonBar();
  if (!IsBarUsable() || bar.slide < 0.9) return kNoButton;
  int32_t hovered = kNoButton;
  const bar_conditions_t c = CurrentBarConditions();
  for (int32_t i = 0; i < kBarButtons; ++i) {
    RECT r;
    const bool over = pointer_driven && (force || CanButtonActWith(i, c)) && GetButtonRect(i, &r, true) &&
                      inside(r, pointer);
    if (over) hovered = i;
    if (bar.states[i] != kButtonDown) SetButtonState(i, over ? kButtonOver : kButtonNormal);
  }
  if (c.skip_mode) SetButtonState(kSkip, kButtonHeld);
  if (c.auto_mode) SetButtonState(kAuto, kButtonHeld);
  return hovered;
}

bool ActButton(int32_t index, bool on) {
  Backlog& log = GetBacklog();
  bool done = false;
  switch (index) {
    case kSkip:
      ToggleSkipMode();
      VoiceServices().PlaySound("se001");
      done = true;
      break;
    case kAuto:
      ToggleAutoMode();
      VoiceServices().PlaySound("se001");
      done = true;
      break;
    case kLog:
      if (on && !log.window) {
        const CProcess* top = CProcess::Top();
        if (top && top->GetName() == "Script" && !Scenario().input_locked && !log.entries.empty()) {
          log.OpenWindow(false);
          VoiceServices().PlaySound("se001");
          done = true;
        }
      } else if (!on && log.IsWindowOpen()) {
        log.CloseWindow();
        VoiceServices().PlaySound("se002");
        done = true;
      }
      break;
    case kMenu:
      if (on) {
        const bool opened = SystemLayerServices().ToggleSystemMenu();
        VoiceServices().PlaySound(opened ? "se001" : "se003");
        return opened;
      }
      VoiceServices().PlaySound("se002");
      SystemLayerServices().CloseToplevelMenus();
      return true;
    case kSave:
      VoiceServices().PlaySound("se001");
      SystemLayerServices().OpenSaveMenu();
      return true;
    case kLoad:
      VoiceServices().PlaySound("se001");
      SystemLayerServices().OpenLoadMenu();
      return true;
    case kQuickSave:
      return SystemLayerServices().SaveCommand(kQuickSaveCommand);
    case kQuickLoad:
      return SystemLayerServices().SaveCommand(kQuickLoadCommand);
    default:
      break;
  }
  if (!done) VoiceServices().PlaySound("se003");
  return done;
}

bool IsAutoAvailable() { return CanButtonActWith(kAuto, CurrentBarConditions()); }
bool IsSkipAvailable() { return CanButtonActWith(kSkip, CurrentBarConditions()); }
bool IsLogAvailable() { return CanButtonActWith(kLog, CurrentBarConditions()); }

bool OpenBacklog() {
  const CProcess* top = CProcess::Top();
  const Backlog& log = GetBacklog();
  if (!top || top->GetName() != "Script" || Scenario().input_locked || log.entries.empty()) return false;
  return ActButton(kLog, !log.IsWindowOpen());
}

bool GetButtonTipPoint(POINT pointer, POINT* point) {
  const int32_t d = static_cast<int32_t>(24 * SceneScale);
  for (int32_t i = 0; i < kBarButtons; ++i) {
    RECT r;
    if (!GetButtonRect(i, &r, true) || !inside(r, pointer)) continue;
    POINT p = pointer;
    switch (GetBarSide()) {
      case 1:
        p.y = r.bottom + d;
        break;
      case 2:
        p.y = r.top - d;
        break;
      case -2:
        p.x = r.right + d;
        break;
      case -1:
        p.x = r.left - d;
        break;
      default:
        p.y = r.bottom < screen_height() - static_cast<int32_t>(32 * SceneScale) ? r.top - d : r.bottom + d;
        break;
    }
    if (point) *point = p;
    return true;
  }
  return false;
}

bool MovePointerOffBar(POINT pointer) {
  POINT to;
  if (Scenario().input_locked || !IsBarUsable() || ChoiceServices().ChoiceShown() ||
      !GetButtonTipPoint(pointer, &to))
    return false;
  move_pointer(to);
  return true;
}

void UpdateBarSlide(POINT pointer, double step) {
  button_bar_t& bar = ButtonBar();
  const double before = bar.slide;
  if (AppSettings.MsgBtnAutoHide && IsBarUsable()) {
    const double delta = step / 0.2;
    bar.slide =
        std::clamp(inside(GetBarHotZone(), pointer) ? bar.slide + delta : bar.slide - delta, 0.0, 1.0);
  } else if (!AppSettings.MsgBtnAutoHide) {
    bar.slide = 1.0;
  }
  if (bar.slide != before) PlaceButtons();
}

bool HandleBarKeys(POINT pointer, double step, bool consumed, uint16_t held) {
  button_bar_t& bar = ButtonBar();
  const ScenarioRunState& s = Scenario();
  if (consumed || s.input_locked || !s.message_wait || s.auto_mode || s.skip_mode || !IsBarUsable() ||
      ChoiceServices().ChoiceShown()) {
    bar.repeat.Update(step, 0);
    return false;
  }
  if (bar.slide < 0.9 && (held == 28 || held == 1)) held = 0;
  const uint16_t command = bar.repeat.Update(step, held);
  if (!command) return false;
  int32_t hovered = UpdateButtonHover(pointer, true, true);
  const auto button_centre = [](int32_t i) {
    RECT r{0, 0, 0, 0};
    GetButtonRect(i, &r, true);
    return centre(r);
  };
  const auto nearest = [&](POINT from, int32_t direction) {
    // The nearest button along the bar in a direction (0: either).
    const bool vertical = GetBarSide() < 0;
    int32_t best = kNoButton;
    int64_t best_distance = INT64_MAX;
    for (int32_t i = 0; i < kBarButtons; ++i) {
      RECT r;
      if (i == hovered || !GetButtonRect(i, &r, true)) continue;
      const POINT c = centre(r);
      const int32_t along = vertical ? c.y - from.y : c.x - from.x;
      if (direction != 0 && (along == 0 || (along < 0) != (direction < 0))) continue;
      const int64_t dx = c.x - from.x, dy = c.y - from.y;
      const int64_t distance = direction != 0 ? std::abs(along) : dx * dx + dy * dy;
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
      }
    }
    return best;
  };
  if (hovered == kNoButton) {
    if (command != 203 && command != 205) return false;
    int32_t target = nearest(pointer, 0);
    if (target == kNoButton) target = command == 203 ? kSkip : kQuickLoad;
    move_pointer(button_centre(target));
    return true;
  }
  POINT to;
  switch (command) {
    case 1:
      if (!GetButtonTipPoint(pointer, &to))
        to = {pointer.x, pointer.y - static_cast<int32_t>(24 * SceneScale)};
      move_pointer(to);
      VoiceServices().PlaySound("se002");
      return true;
    case 28:
      if (CanButtonAct(hovered)) {
        ActButton(hovered, true);
        if (GetButtonTipPoint(pointer, &to)) move_pointer(to);
      } else {
        VoiceServices().PlaySound("se003");
      }
      return true;
    case 203:
    case 205: {
      const int32_t target = nearest(button_centre(hovered), command == 203 ? -1 : 1);
      if (target != kNoButton) move_pointer(button_centre(target));
      return true;
    }
    default:
      return false;
  }
}

bool DrawWindowFrame(int32_t index, double fade) {
  ISprite* frame = WindowFrame(index);
  if (!frame) return false;
  const uint32_t alpha = static_cast<uint32_t>(255 - static_cast<int32_t>(255 * fade));
  frame->color = alpha << 24 | 0xFFFFFFu;
  frame->Draw(true);
  return true;
}

void DrawButtons(double fade) {
  if (!frames[0] || MessageWindows()[0].visibility != 2) return;
  const uint32_t alpha = static_cast<uint32_t>(255 - static_cast<int32_t>(255 * fade));
  for (ISprite* sprite : ButtonBar().sprites) {
    if (!sprite) continue;
    sprite->color = alpha << 24 | 0xFFFFFFu;
    sprite->Draw(true);
  }
}
