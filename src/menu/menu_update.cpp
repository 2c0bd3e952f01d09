// The list menu's frame step (keys, pad, pointer regions, wheel, key repeat,
// balloons) and its window-message hook (hover).
#include <algorithm>
#include <cstdlib>

#include "app/app_globals.h"
#include "core/core_host.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "menu/menu_state.h"
#include "platform/win32/messages.h"

using namespace menu_detail;

namespace {

// The order is a priority, as ReadKeys returns at its first hit: with up (200) held, a new press
// of down (208) goes unseen until up is let go.
constexpr int32_t kScanOrder[19] = {200, 72,  200, 208, 80, 208, 203, 75, 203, 205,
                                    77,  205, 201, 209, 28, 156, 1,   14, 57};

bool Down(const uint8_t* keys, int32_t code) { return (keys[code] & 0x80) != 0; }

// Enter on both pads, Escape, Backspace and Space count only when newly pressed. Held on, they
// read as no key, which also lets UpdateActive clear `swallow_key`.
bool EdgeOnly(int32_t code) { return code == 28 || code == 156 || code == 1 || code == 14 || code == 57; }

// The keypad arrows become the same keys as the grey ones, so StepRepeat sees one key whichever of
// the two is held. Other codes pass unchanged.
int32_t MapKeypad(int32_t code) {
  switch (code) {
    case 72:
      return kMenuKeyUp;
    case 80:
      return kMenuKeyDown;
    case 75:
      return kMenuKeyLeft;
    case 77:
      return kMenuKeyRight;
    default:
      return code;
  }
}

bool IsArrow(int32_t key) {
  return key == kMenuKeyUp || key == kMenuKeyDown || key == kMenuKeyLeft || key == kMenuKeyRight;
}

// A stick axis as a fraction of its half range, negative to the left or up.
double AxisFraction(int32_t value, int32_t minimum, int32_t maximum) {
  // Each side is divided by its own bound, so -500 with a minimum of -1000 gives -0.5. A side
  // without a range gives 0 and avoids the division by zero.
  if (value >= 0) return maximum > 0 ? static_cast<double>(value) / maximum : 0.0;
  return minimum < 0 ? static_cast<double>(value) / -static_cast<double>(minimum) : 0.0;
}

// A key tapped between two polls counts as pressed in this one; `pushed`
// tells a new press from a key still held.
int32_t ReadKeys(const DIApplication& input, CMenu& menu, bool& pushed) {
  for (int32_t code : kScanOrder) {
    pushed = input.IsKeyPushed(static_cast<uint32_t>(code));
    if (!pushed && (EdgeOnly(code) || !Down(input.keys, code))) continue;
    const int32_t key = MapKeypad(code);
    // The mark makes UpdateActive let the pointer follow an arrow step; left and right alone do
    // not set it.
    if (key == kMenuKeyUp || key == kMenuKeyDown) menu.flags |= kMenuKeyMove;
    return key;
  }
  pushed = false;
  return 0;
}

// The stick only fills in when the keyboard gave no key, whereas a newly pressed button replaces
// the keyboard's key. Later button groups override earlier ones, so paging wins over Enter.
int32_t ReadPad(const DIApplication& input, CMenu& menu, int32_t key) {
  if (!(input.device_flags & DIAPP_PAD)) return key;
  double x = AxisFraction(input.pad_state.stick_x, input.pad_min, input.pad_max);
  double y = AxisFraction(input.pad_state.stick_y, input.pad_min, input.pad_max);
  if (std::abs(x) < 0.45) x = 0.0;
  if (std::abs(y) < 0.45) y = 0.0;
  // Only the stronger axis survives, and a tie drops y. With x at 0.95 and y at 0.92 the key is
  // right; without this the y tests below would turn it into down.
  if (x != 0.0 && y != 0.0) (std::abs(x) >= std::abs(y) ? y : x) = 0.0;
  if (key == 0) {
    if (x < -0.9) key = kMenuKeyLeft;
    if (x > 0.9) key = kMenuKeyRight;
    if (y < -0.9) {
      key = kMenuKeyUp;
      menu.flags |= kMenuKeyMove;
    }
    if (y > 0.9) {
      key = kMenuKeyDown;
      menu.flags |= kMenuKeyMove;
    }
  }
  auto pushed = [&](int b) {
    return input.pad_state.js.rgbButtons[b] && !input.pad_previous.js.rgbButtons[b];
  };
  if (pushed(0) || pushed(3)) key = kMenuKeyEnter;
  if (pushed(1) || pushed(2)) key = kMenuKeyEscape;
  if (pushed(4) || pushed(6)) {
    key = kMenuKeyPageUp;
    menu.flags |= kMenuKeyMove;
  }
  if (pushed(5) || pushed(7)) {
    key = kMenuKeyPageDown;
    menu.flags |= kMenuKeyMove;
  }
  return key;
}

// On failure `point` keeps what the caller put there, and UpdateActive relies on that.
bool ReadPointer(POINT& point) {
  auto& host = plovik::core::host();
  float x = 0.0f, y = 0.0f;
  if (!host.cursor_client_position || !host.cursor_client_position(x, y)) return false;
  point = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  return true;
}

bool WheelEnabled() {
  auto& host = plovik::core::host();
  return host.wheel_enabled && host.wheel_enabled();
}

// The results are the values of `drag_mode`, so a press can store its region directly. The thumb
// is tested first and wins where regions overlap.
int32_t RegionAt(const CMenu& menu, const POINT& p) {
  if (Contains(menu.thumb_region, p.x, p.y)) return 3;
  if (Contains(menu.down_region, p.x, p.y)) return 2;
  if (Contains(menu.up_region, p.x, p.y)) return 1;
  return 0;
}

// A move by rows; when the cursor stays, the view scrolls instead. False when
// the menu is gone.
bool MoveOrScroll(CMenu* menu, int32_t delta) {
  const int32_t before = menu->current;
  menu->MoveCursor(delta);
  if (!CMenu::IsAlive(menu)) return false;
  if (menu->current == before) {
    // Scrolling is in pixels and stops at the ends: with rows of 20, content of 300 and a height
    // of 200, a step down from 90 gives 110 and is cut to 100. A height of INT_MIN means no fixed
    // height, hence no scrolling.
    menu->scroll += menu->row_height * delta;
    if (menu->height_override == INT_MIN)
      menu->scroll = 0;
    else
      menu->scroll = std::clamp(menu->scroll, 0, std::max(0, menu->content_height - menu->height_override));
  }
  return true;
}

// Whether a key fires this frame: a new press always does (taps of one key in
// consecutive frames are each a step), a held key after the repeat delay.
bool StepRepeat(int32_t key, bool pushed, double step, const DIApplication& input) {
  menu_state_t& s = state();
  if (key != 0 && key == s.previous_key && !pushed) {
    if (key == kMenuKeyEnter || key == kMenuKeyPadEnter) return false;
    s.repeat_timer -= step;
    if (s.repeat_timer > 0.0) return false;
    // A late frame fires once and drops the repeats it missed: 0.02 left, a step of 0.1 and an
    // interval of 0.05 give -0.08, then -0.03, then 0.02. Without the test an interval of 0 would
    // loop forever; with it, such a key fires each frame.
    if (input.repeat_interval > 0.0)
      while (s.repeat_timer <= 0.0) s.repeat_timer += input.repeat_interval;
    return true;
  }
  s.previous_key = key;
  if (key == 0) return false;
  s.repeat_timer = input.repeat_delay;
  return true;
}

void HoverTest();

// Keys, pad, mouse buttons and scroll parts are boiled down to one `key`, later sources replacing
// earlier ones; StepRepeat then decides whether it acts. Notify and MoveCursor can run callbacks
// that destroy the menu, so IsAlive has to come before the next use of `m`.
void UpdateActive(CMenu* m, double step, const DIApplication& input) {
  menu_state_t& s = state();
  bool pushed = false;
  const int32_t typed = ReadKeys(input, *m, pushed);
  int32_t key = ReadPad(input, *m, typed);
  // `pushed` describes the keyboard's key. Once the pad has replaced that key, the flag no longer
  // applies and StepRepeat goes by the change of key instead.
  pushed = pushed && key == typed;
  // While this is set, a key ends the whole step, mouse and wheel included; the first frame
  // without a key lifts it.
  if (key != 0 && s.swallow_key) return;
  if (key == 0) s.swallow_key = false;

  const bool left = (input.mouse.buttons[0] & 0x80) != 0;
  const bool left_before = (input.mouse_previous.buttons[0] & 0x80) != 0;
  // A press takes the row under the pointer even when no move pointed at it
  // first (the pointer stood still while the menu came up under it).
  if (left && !left_before) {
    HoverTest();
    // The hover test can activate another menu or run a callback that removes this one, and the
    // rest of the step is meant for the active menu only.
    if (!CMenu::IsAlive(m) || s.active != m) return;
  }

  // A place far outside stands for an unreadable pointer, so no region or row contains it. Half of
  // INT_MIN leaves room for the subtractions below.
  POINT p{INT_MIN / 2, INT_MIN / 2};
  ReadPointer(p);
  const bool wheel_on = WheelEnabled() && input.wheel_threshold > 0;
  if (wheel_on) {
    // A menu that takes no wheel input is held at the reset value, so turns made meanwhile do not
    // add up and scroll it later.
    if (m->flags & (kMenuDisabled | kMenuPassive | kMenuHidden))
      m->wheel = input.wheel_reset;
    else
      m->wheel += input.mouse.wheel;
  }

  const int32_t region = RegionAt(*m, p);
  RECT row_rect{};
  const bool on_row = !m->rows.empty() && m->GetRowRect(-1, &row_rect) && Contains(row_rect, p.x, p.y);
  if (MenuShell.set_pointer_kind) MenuShell.set_pointer_kind(region != 0 || on_row ? 2 : 1);

  if (left && !left_before && !m->rows.empty()) {
    s.drag_mode = region;
    // The distance from the thumb's top to the press is kept through the drag, so the thumb does
    // not jump to put its top under the pointer.
    s.grab_offset = p.y - m->thumb_region.top;
    // A press on a scroll part is a press beside the current row too, so a modal
    // or passive menu reports it before the arrow or the thumb acts; were a part
    // on the current row, its own key below would take the place of Enter.
    if (on_row && !(m->At(-1)->flags & (kMenuItemDisabled | kMenuItemUndecidable))) {
      // A click on the current row is an Enter. `pushed` makes it count even if the last key was
      // Enter too, which StepRepeat would otherwise take for a held one.
      key = kMenuKeyEnter;
      pushed = true;
    } else if ((m->flags & (kMenuPassive | kMenuModal)) && !(m->flags & kMenuDisabled)) {
      // An index of -1 reports a press beside the row. A nonzero answer ends this menu's step;
      // zero lets the arrow or thumb go on.
      const int32_t answer = m->Notify(kMenuDecide, -1);
      if (!CMenu::IsAlive(m) || answer != 0) return;
    }
  } else if (left) {
    // Leaving the pressed part ends its action, and coming back with the button still down does
    // not resume it; that takes a new press.
    if (region != s.drag_mode) s.drag_mode = 0;
  } else {
    s.drag_mode = 0;
  }

  bool from_region = false;
  if (s.drag_mode == 1 || s.drag_mode == 2) {
    // A held arrow part acts as a held key: only its first frame is a new press, and StepRepeat
    // paces the rest.
    key = s.drag_mode == 1 ? kMenuKeyUp : kMenuKeyDown;
    pushed = !left_before;
    from_region = true;
  }
  if ((input.mouse.buttons[1] & 0x80) && !(input.mouse_previous.buttons[1] & 0x80)) {
    key = kMenuKeyEscape;
    pushed = true;
  }

  const int32_t threshold = input.wheel_threshold;
  if (wheel_on && (m->wheel > threshold || m->wheel < -threshold)) {
    const int32_t unit = std::max(1, input.wheel_delta);
    // The turn is rounded to whole rows, at least one. With a threshold of 60 and a unit of 120, a
    // sum of 120 gives 180 / 120 = 1 row and 240 gives 300 / 120 = 2. A positive sum moves the
    // view up.
    const int32_t n = std::max(1, (std::abs(m->wheel) + threshold) / unit);
    const int32_t direction = m->wheel > threshold ? -1 : 1;
    const int32_t answer = m->Notify(kMenuWheel, n * direction);
    if (!CMenu::IsAlive(m)) return;
    if (answer == 0) {
      m->scroll += m->row_height * n * direction;
      m->flags |= kMenuKeyMove;
    }
    m->wheel = direction < 0 ? -input.wheel_reset : input.wheel_reset;
  }

  // This runs each frame, not only after a wheel turn, so a view left too far down by shrunken
  // content also comes back into range.
  if (m->height_override == INT_MIN)
    m->scroll = 0;
  else
    m->scroll = std::clamp(m->scroll, 0, std::max(0, m->content_height - m->height_override));

  if (s.drag_mode == 3) {
    // A thumb as tall as its track has nowhere to go: the view stays.
    const int32_t track = (m->outer.bottom - m->outer.top) - (m->thumb_region.bottom - m->thumb_region.top);
    if (track > 0 && m->height_override != INT_MIN && m->row_height > 0) {
      // The thumb's place on its track is scaled to the scroll range: 50 on a track of 100, with
      // content of 500 and a height of 300, gives 50 * 200 / 100 = 100. The product is taken in 64
      // bits so that it can't overflow.
      const int32_t at = std::clamp(p.y - m->outer.top - s.grab_offset, 0, track);
      int32_t offset =
          static_cast<int32_t>(static_cast<int64_t>(at) * (m->content_height - m->height_override) / track);
      // Without smooth scrolling the view snaps to the nearest row: with rows of 20, 107 becomes
      // 100 and 110 becomes 120.
      if (!(m->flags & kMenuSmoothScroll))
        offset = (offset + m->row_height / 2) / m->row_height * m->row_height;
      m->scroll = offset;
      const int32_t rh = m->row_height;
      const int32_t visible = m->inner.bottom - m->inner.top;
      // The cursor is pulled to the nearest row wholly in view. With rows of 20, an offset of 50
      // and 100 visible, row 1 moves to 69 / 20 = 3, and row 7 moves to 150 / 20 - 1 = 6.
      if (m->current * rh < offset) {
        m->MoveCursor((offset + rh - 1) / rh - m->current);
      } else if ((m->current + 1) * rh > offset + visible) {
        m->MoveCursor(std::max(0, (offset + visible) / rh - 1) - m->current);
      }
      if (!CMenu::IsAlive(m)) return;
    }
    // A thumb drag owns the frame, so a key held along with it does nothing.
    key = 0;
  }

  if (!StepRepeat(key, pushed, step, input)) key = 0;

  if (key != 0) {
    // An arrow step may take the pointer along; other keys, and steps from a scroll part, cancel a
    // glide under way instead, for which -1 is the sign.
    if ((m->flags & (kMenuWarpPointer | kMenuKeyMove)) && s.drag_mode == 0 && IsArrow(key))
      m->flags |= kMenuFollowPointer;
    else if (MenuShell.set_glide_target)
      MenuShell.set_glide_target(-1, -1);
  }

  // A row height of 0 would divide by zero here and in the jumps below.
  const int32_t rh = std::max(1, m->row_height);
  const int32_t inner_rows = (m->inner.bottom - m->inner.top) / rh;
  switch (key) {
    case kMenuKeyEscape:
    case kMenuKeyBackspace:
    case kMenuKeySpace:
      if (!(m->flags & kMenuDisabled)) m->Notify(kMenuCancel, m->current);
      break;
    case kMenuKeyEnter:
    case kMenuKeyPadEnter:
      if (!m->rows.empty() && !(m->At(-1)->flags & (kMenuItemDisabled | kMenuItemUndecidable)) &&
          !(m->flags & kMenuDisabled))
        m->Notify(kMenuDecide, m->current);
      break;
    case kMenuKeyUp: {
      // A scroll arrow is announced first, then the plain step. A nonzero answer to either means
      // the callback dealt with it and the cursor stays.
      if (from_region) {
        const int32_t answer = m->Notify(kMenuUpArrow, m->current);
        if (!CMenu::IsAlive(m)) return;
        if (answer != 0) break;
      }
      const int32_t answer = m->Notify(kMenuUp, m->current);
      if (!CMenu::IsAlive(m)) return;
      if (answer == 0) {
        // A jump goes to the row just above the view: with rows of 20, scroll 100 and the cursor
        // on 7, the delta is 5 - 7 - 1 = -3, which is row 4.
        const int32_t delta = (m->flags & kMenuJumpPastView) ? m->scroll / rh - m->current - 1 : -1;
        if (!MoveOrScroll(m, delta)) return;
      }
      break;
    }
    case kMenuKeyDown: {
      if (from_region) {
        const int32_t answer = m->Notify(kMenuDownArrow, m->current);
        if (!CMenu::IsAlive(m)) return;
        if (answer != 0) break;
      }
      const int32_t answer = m->Notify(kMenuDown, m->current);
      if (!CMenu::IsAlive(m)) return;
      if (answer == 0) {
        const int32_t view =
            m->height_override != INT_MIN ? m->height_override : m->inner.bottom - m->inner.top;
        // The mirror case lands just below the view: a view of 200 at scroll 100 with rows of 20
        // shows rows 5 to 14, so from row 7 the delta is 10 + 5 - 7 = 8, which is row 15.
        const int32_t delta = (m->flags & kMenuJumpPastView) ? view / rh + m->scroll / rh - m->current : 1;
        if (!MoveOrScroll(m, delta)) return;
      }
      break;
    }
    case kMenuKeyPageUp: {
      const int32_t answer = m->Notify(kMenuPageUp, m->current);
      if (!CMenu::IsAlive(m)) return;
      if (answer == 0 && !MoveOrScroll(m, -inner_rows)) return;
      break;
    }
    case kMenuKeyPageDown: {
      const int32_t answer = m->Notify(kMenuPageDown, m->current);
      if (!CMenu::IsAlive(m)) return;
      if (answer == 0 && !MoveOrScroll(m, inner_rows)) return;
      break;
    }
    case kMenuKeyLeft:
      m->Notify(kMenuLeft, m->current);
      break;
    case kMenuKeyRight:
      m->Notify(kMenuRight, m->current);
      break;
    default:
      break;
  }
  // Covers the cases above that notify and break without looking at the menu again.
  if (!CMenu::IsAlive(m)) return;

  const bool balloons = AppSettings.BalloonEnable != 0;
  // A balloon waits until the countdown, run down in UpdateAll, has ended, and needs a current row
  // that has balloon text.
  if (balloons && !s.balloon && !s.balloon_tried && !m->rows.empty() && s.balloon_countdown <= 0 &&
      !m->At(-1)->balloon.empty() && m->inner.right - m->inner.left > 0 &&
      !(m->flags & (kMenuDisabled | kMenuHidden))) {
    s.balloon_tried = true;
    if (MenuShell.create_balloon)
      s.balloon.reset(MenuShell.create_balloon(p.x, p.y, m->At(-1)->balloon.c_str()));
  }
  if (s.balloon && (!balloons || (m->flags & (kMenuDisabled | kMenuHidden)))) s.balloon.reset();

  const int32_t keep = m->Notify(kMenuUpdated, m->current);
  // `tick` carries the step on only if the callback answers nonzero; otherwise it is 0.
  if (CMenu::IsAlive(m)) m->tick = keep != 0 ? step : 0.0;
}

void HoverTest() {
  menu_state_t& s = state();
  POINT p{};
  if (!ReadPointer(p)) return;
  CMenu* active = s.active;
  const int32_t layer = active ? active->input_layer : 0;
  auto contains = [&](const CMenu* m) { return Contains(m->outer, p.x, p.y) || RegionAt(*m, p) != 0; };
  CMenu* hit = nullptr;
  // The active menu wins wherever it contains the pointer, even under another one. After it the
  // oldest match is taken, and only from the active menu's input layer or above.
  if (active && contains(active)) {
    hit = active;
  } else {
    // Hidden menus show nothing to point at.
    for (CMenu* m : s.menus) {
      if (m->input_layer >= layer && !(m->flags & (kMenuDisabled | kMenuPassive | kMenuHidden)) &&
          contains(m)) {
        hit = m;
        break;
      }
    }
  }
  if (!hit) return;
  // Packed as in a mouse message, y high and x low. The mask keeps a negative x out of the upper
  // half: x = -1 and y = 2 give 0x0002FFFF.
  const uint32_t position = static_cast<uint32_t>(p.y) << 16 | (static_cast<uint32_t>(p.x) & 0xFFFFu);
  hit->Notify(RegionAt(*hit, p) != 0 ? kMenuPointerOverScroll : kMenuPointerOver,
              static_cast<intptr_t>(static_cast<int32_t>(position)));
  if (!CMenu::IsAlive(hit)) return;
  // Read again, as the callback may have activated another menu.
  active = s.active;
  if (!active || (hit->flags & (kMenuDisabled | kMenuPassive)) ||
      (active != hit && (active->flags & kMenuModal)) || hit->rows.empty())
    return;
  const int32_t before = hit->current;
  if (Contains(hit->inner, p.x, p.y) && hit->row_height > 0) {
    // Scroll is added to get from the screen to the list: y 150, top 100, scroll 40 and rows of 20
    // give 90 / 20 = row 4.
    const int32_t row = (p.y - hit->inner.top + hit->scroll) / hit->row_height;
    if (row >= 0 && row < static_cast<int32_t>(hit->rows.size())) {
      // Over a disabled row neither the cursor nor the active menu changes.
      if (hit->rows[row]->flags & kMenuItemDisabled) return;
      hit->current = row;
    }
  }
  hit->Activate();
  if (hit->current != before && CMenu::IsAlive(hit)) {
    hit->Notify(kMenuCursor, hit->current);
    CMenu::HideBalloon();
  }
}

}  // namespace

void CMenu::UpdateAll(double step) {
  menu_state_t& s = state();
  if (s.menus.empty()) return;
  s.balloon_time += step;
  // Seconds become whole milliseconds, the fraction dropped: a step of 0.0167 takes off 16.
  s.balloon_countdown = std::max(0, s.balloon_countdown - static_cast<int32_t>(step * 1000.0));
  // The drawn marks are cleared even when no menu is active or there is no input object, hence
  // before the return below.
  for (CMenu* m : s.menus) m->flags &= ~kMenuDrawn;
  if (!s.active || !g_DIApplication) return;
  UpdateActive(s.active, step, *g_DIApplication);
}

LRESULT CMenu::FilterMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) {
    ReleaseDefaultFrame();
  } else if (message == WM_MOUSEMOVE && !state().menus.empty()) {
    // Kind 1 is the starting point; the next UpdateActive puts 2 back if the pointer is over the
    // current row or a scroll part.
    if (MenuShell.set_pointer_kind) MenuShell.set_pointer_kind(1);
    HoverTest();
  }
  return 0;
}
