// Grid menu input: hover and tooltips, the press-and-release logic of the
// mouse buttons, thumb dragging, the wheel with its wrap pause, the two input
// translators and the action table.
#include <cmath>
#include <cstdlib>

#include "app/app_globals.h"
#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "menu2/menu2.h"
#include "menu2/widgets.h"

namespace menu2 {

namespace {

// The system drag distance (SM_CXDRAG, SM_CYDRAG): this system has no such
// preference, so the usual default.
constexpr int32_t kDragDistanceX = 4;
constexpr int32_t kDragDistanceY = 4;
// How far the pointer may stray from a dragged thumb's middle.
constexpr float kThumbStray = 96.0f;
// The pause after which a wheel step at the end of a wrapping menu wraps.
constexpr double kWheelWrapPause = 0.3;

double Now() {
  auto& now = plovik::core::host().now;
  return now ? now() : 0.0;
}

// Down, or tapped since the last poll (its press is being dispatched now).
bool KeyHeld(uint8_t code) {
  return g_DIApplication &&
         ((g_DIApplication->keys[code] & 0x80) != 0 || g_DIApplication->KeyPressedSincePoll(code));
}
bool PadHeld(int button) {
  return g_DIApplication && (g_DIApplication->device_flags & DIAPP_PAD) != 0 &&
         g_DIApplication->pad_state.js.rgbButtons[button] != 0;
}

// Relies on the order of the hit codes: those from kHitArrow up to kHitThumb must stay one
// unbroken range that holds nothing but arrows, tracks and thumbs.
bool IsBarOrArrow(int column) { return column <= kHitThumb && column >= kHitArrow; }

// The root re-posts the pointer at its next frame.
void RepostPointer() {
  CWidgets& root = GetRootWidgets();
  root.last_mouse_x = kNoPosition;
  root.last_mouse_y = kNoPosition;
}

// With at most one column there is nowhere to go sideways, so horizontal moves become paging, and
// first and last column become home and end. OnInput applies this only when input_translator gave
// no answer.
Input_ID OneColumnMapping(Input_ID id) {
  switch (id) {
    case INPUT_LEFT:
    case INPUT_PAGE_LEFT:
      return INPUT_PAGE_UP;
    case INPUT_RIGHT:
    case INPUT_PAGE_RIGHT:
      return INPUT_PAGE_DOWN;
    case INPUT_SCROLL_LEFT:
      return INPUT_SCROLL_UP;
    case INPUT_SCROLL_RIGHT:
      return INPUT_SCROLL_DOWN;
    case INPUT_FIRST_COLUMN:
      return INPUT_HOME;
    case INPUT_LAST_COLUMN:
      return INPUT_END;
    default:
      return id;
  }
}

// The move a left press performs on an arrow or a track.
Input_ID PressAction(const cell_t& hit) {
  if (hit.column == kHitArrow) {
    static const Input_ID kArrows[4] = {INPUT_UP, INPUT_LEFT, INPUT_DOWN, INPUT_RIGHT};
    return kArrows[hit.row & 3];
  }
  if (hit.column == kHitAfterThumb) return hit.row == 0 ? INPUT_PAGE_DOWN : INPUT_PAGE_RIGHT;
  if (hit.column == kHitBeforeThumb) return hit.row == 0 ? INPUT_PAGE_UP : INPUT_PAGE_LEFT;
  return INPUT_NONE;
}

}  // namespace

// A thumb drag can carry the view away from the cursor, so a caller may ask to have it scrolled
// back. The kind of press is read before the record is destroyed.
void CMenu2::DropPress(bool scroll_cursor_into_view) {
  if (!press_) return;
  const bool was_thumb = press_->hit.column == kHitThumb;
  press_.reset();
  if (scroll_cursor_into_view && was_thumb) EnsureCursorVisible(cursor_);
}

const CMenu2::SPressRecord* CMenu2::GetPressRecord() {
  if (!press_ || !GetRootWidgets().IsFront(this)) return nullptr;
  return press_.get();
}

// The new cell is stored first, so further moves inside it return at once, even if it has no item
// or balloon gave 0. The old balloon is hidden before a new one is requested; an id of 0 means
// none is showing.
void CMenu2::UpdateTooltip(const cell_t& cell) {
  if (!balloon || cell == tooltip_cell_) return;
  tooltip_cell_ = cell;
  if (tooltip_id_ != 0) GetRootWidgets().HideBalloon(tooltip_id_);
  tooltip_id_ = 0;
  if (cell.column < 0 || cell.row < 0) return;
  const CMenu2Item* item = static_cast<const CMenu2&>(*this).GetItem(cell);
  if (!item) return;
  const SRectF r = GetCellRect(cell);
  const CMenu2Item::SBalloonParam p{item, GetState(), r.left, r.top, r.width(), r.height()};
  unsigned id = 0;
  Hold([&] { id = balloon(*this, p); });
  tooltip_id_ = static_cast<int32_t>(id);
}

void CMenu2::Decide(bool decided, const cell_t* cell, bool by_mouse) {
  if (!on_decide) return;
  if (cell) {
    const CMenu2Item* item = static_cast<const CMenu2&>(*this).GetItem(*cell);
    // An item can ask to be reported without its cell, with separate flags for decide and cancel;
    // on_decide then gets a null cell.
    if (item && (item->flags & (decided ? kItemDecideNoCell : kItemCancelNoCell))) cell = nullptr;
  }
  const cell_t copy = cell ? *cell : cell_t{-1, -1};
  Hold([&] { on_decide(*this, decided, cell ? &copy : nullptr, by_mouse); });
}

// Expects press_ to hold a thumb press, and copies it since the translators called below may cause
// it to be dropped. Cursor and scroll are computed from their values at the press, not from the
// previous move, so rounding errors don't add up.
uint32_t CMenu2::ThumbDrag(const SInputEvent& e, uint32_t flags) {
  const SPressRecord press = *press_;
  const int bar = press.hit.row & 1;
  const SChrome<CStandardScrollBarAppearance>& chrome = bars_[bar];
  const bool vertical = bar == 0;
  float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (chrome.look) chrome.look->BarBounds(b, chrome.context);
  const float middle = vertical ? (b[0] + b[2]) * 0.5f : (b[1] + b[3]) * 0.5f;
  const float across = static_cast<float>(vertical ? e.x : e.y);
  // Straying too far sideways puts cursor and scroll back as they were at the press. The press
  // itself is kept, so moving back near the bar resumes the drag.
  if (std::fabs(across - middle) > kThumbStray) {
    SetCursor(press.cursor, false);
    SetScroll(press.scroll);
    return flags | kPassUsed;
  }

  UpdateGeometry();
  const SGeometry& g = geometry_;
  float usable = 0.0f;
  if (chrome.look)
    usable = chrome.look->length() * chrome.look->LengthFactor() * static_cast<float>(SceneScale) *
             (1.0f - chrome.look->thumb_ratio());
  // Travel is the part of the content that doesn't fit the view. With content 1000, view 400, 200
  // usable pixels of track and the pointer 50 below the press, delta is 600 * 50 / 200 = 150.
  const float travel = vertical ? g.content.y - g.view.y : g.content.x - g.view.x;
  const float moved = static_cast<float>(vertical ? e.y - press.y : e.x - press.x);
  // A track without room for the thumb to travel scrolls nothing.
  float delta = usable > 0.0f ? travel * moved / usable : 0.0f;
  const float cell = vertical ? g.cell_height : g.cell_width;

  const translator_t& translator = final_translator ? final_translator : input_translator;
  const bool translated = input_translator && cell != 0.0f;
  if (translated) {
    // Splits delta into whole cells and a remainder. With delta 150 and cells of 40 there are 3
    // steps and 30 left over; if one step is refused, delta becomes 2 * 40 + 30 = 110.
    const float whole = std::trunc(delta / cell);
    const int steps = static_cast<int>(std::fabs(whole));
    const Input_ID step_id =
        vertical ? (whole > 0 ? INPUT_DOWN : INPUT_UP) : (whole > 0 ? INPUT_RIGHT : INPUT_LEFT);
    // Every step is offered, also after a refused one: an owner may refuse a
    // step in the middle (a row it skips) and still take the ones beyond.
    int counted = 0;
    for (int i = 0; i < steps; ++i) {
      Input_ID answer = INPUT_NONE;
      // The last argument is true here and false in OnInput, which lets a translator tell drag
      // steps from ordinary input.
      Hold([&] { answer = translator(*this, step_id, false, true, true); });
      // No answer, or the same move back, means accepted; any other answer refuses the step.
      if (answer == INPUT_NONE || answer == step_id) ++counted;
    }
    const float sign = whole < 0 ? -1.0f : 1.0f;
    delta = sign * static_cast<float>(counted) * cell + (delta - whole * cell);
  }
  const int cells = cell != 0.0f ? RoundAway(delta / cell) : 0;
  if (translated || cells != 0) {
    cell_t target = press.cursor;
    (vertical ? target.row : target.column) += cells;
    SetCursor(target, false);
  }
  D3DXVECTOR2 scroll = press.scroll;
  (vertical ? scroll.y : scroll.x) += delta;
  SetScroll(scroll);
  TellCursorLook();
  return flags | kPassConsumed | kPassUsed | kPassHover;
}

// Mouse moves are settled entirely in the first block. Other input becomes an id that passes
// through input_translator, the wheel rule and final_translator, in that order, before DoAction
// runs it. The flags in f are handed back with this menu's own added.
uint32_t CMenu2::OnInput(const SInputEvent& e, uint32_t f) {
  CWidgets& root = GetRootWidgets();
  const bool forced = (e.kind & kInputForced) != 0;
  const POINT point{e.x, e.y};

  if (e.id == INPUT_MOUSE_MOVE) {
    if ((!(f & kPassSeen) || forced) && balloon) UpdateTooltip(HitTest(point, false));
    if (mouse_filter) {
      const cell_t hit = HitTest(point, false);
      const int kind = hit.column >= 0 ? 1 : IsBarOrArrow(hit.column) ? 2 : 0;
      bool keep = true;
      Hold([&] { keep = mouse_filter(*this, point, hit, kind); });
      if (!keep) {
        DropPress(true);
        RepostPointer();
        return f;
      }
    }
    if (f & kPassUsed) {
      DropPress(false);
      return f;
    }
    if (press_ && !forced) {
      if (press_->hit.column == kHitThumb) return ThumbDrag(e, f);
      const cell_t hit = HitTest(
          point, press_->button == INPUT_CLICK ? options_.decide_without_cell : options_.cancel_without_cell);
      if (hit == press_->hit) {
        TellCursorLook();
        const CMenu2Item* item =
            press_->on_cell ? static_cast<const CMenu2&>(*this).GetItem(press_->cell) : nullptr;
        const bool on_nothing = press_->hit.column == kHitNothing || press_->hit.column == kHitOutside;
        if (on_nothing || (item && (item->flags & kItemNoHover))) return f;
        return f | kPassHover;
      }
      // The button is held but the pointer has left the pressed spot: the pass is marked used
      // without hover, and the cursor doesn't follow.
      return f | kPassUsed;
    }
    cell_t hit = HitTest(point, false);
    if (hit.column == kHitNothing) return f;
    if ((f & kPassSeen) && !forced) {
      BringOrderToFront();
      root.force_mouse_event = true;
      hit = HitTest(point, false);
      if (hit.column == kHitNothing) return f;
    }
    if (IsBarOrArrow(hit.column)) return f | kPassHover;
    if (hit.column < 0) return f;
    const CMenu2Item* item = static_cast<const CMenu2&>(*this).GetItem(hit);
    if (item && (item->flags & kItemNotSelectable)) return f;
    // A forced event can still report hover but leaves the cursor where it is.
    if (!forced) SetCursor(hit, true);
    return item && !(item->flags & kItemNoHover) ? f | kPassHover : f;
  }

  if (f & kPassUsed) {
    DropPress(false);
    return f | kPassConsumed | kPassUsed;
  }

  // More than 4 pixels on either axis marks a drag, and the mark lasts as long as the press. The
  // release reads it to refuse actions that need no cell.
  if (press_ && !press_->dragged &&
      (std::abs(e.x - press_->x) > kDragDistanceX || std::abs(e.y - press_->y) > kDragDistanceY))
    press_->dragged = true;

  Input_ID id = e.id;
  bool by_mouse = false;
  bool repeat = e.is_repeat();
  bool acted = true;  // false: a release without an action

  if (id == INPUT_CLICK || id == INPUT_RCLICK) {
    by_mouse = true;
    const bool without_cell = id == INPUT_CLICK ? options_.decide_without_cell : options_.cancel_without_cell;
    const cell_t hit = HitTest(point, without_cell);
    if (e.is_release()) {
      acted = false;
      if (press_) {
        const SPressRecord press = *press_;
        // With the without-cell option, an undragged release need not match the pressed cell. A
        // left release still has to be on a cell or outside, so letting go over an arrow, track or
        // thumb decides nothing.
        const bool act_anyway = without_cell && !press.dragged &&
                                (id == INPUT_RCLICK || hit.column >= 0 || hit.column == kHitOutside);
        if (id != press.button) {
          acted = act_anyway;
        } else if (press.hit.column == kHitThumb) {
          EnsureCursorVisible(cursor_);
        } else {
          const bool on_cursor = options_.cursor_whole_row ? hit.row == cursor_.row : hit == cursor_;
          // Otherwise press and release must hit the same cell, it must have an item, and the
          // cursor must be on it. A whole-row cursor at row 5 accepts any column of row 5.
          acted = act_anyway || (hit == press.hit && hit.column >= 0 && on_cursor &&
                                 static_cast<const CMenu2&>(*this).GetItem(hit) != nullptr);
        }
        press_.reset();
        RepostPointer();
        if (acted) id = id == INPUT_CLICK ? INPUT_DECIDE : INPUT_CANCEL;
      }
    } else if (!repeat) {
      if (!root.IsFront(this)) press_.reset();
      if (press_ && (press_->hit != hit || press_->button != id)) press_.reset();
      if (!press_) {
        press_ = std::make_unique<SPressRecord>();
        press_->on_cell = hit.column >= 0;
        press_->cell = press_->on_cell ? hit : cell_t{-1, -1};
        press_->x = e.x;
        press_->y = e.y;
        press_->menu = this;
        press_->hit = hit;
        press_->button = id;
        press_->cursor = cursor_;
        press_->scroll = geometry_.requested_scroll;
        press_->next_repeat = Now() + (g_DIApplication ? g_DIApplication->repeat_delay : 0.0);
      }
      // Arrows and tracks act on the press itself. On a cell the id stays a click, which DoAction
      // ignores unless a translator turns it into something else; deciding waits for the release.
      if (id == INPUT_CLICK) {
        const Input_ID action = PressAction(hit);
        if (action != INPUT_NONE) id = action;
      }
    } else {
      // A held button repeats only the moves of arrows and tracks.
      const Input_ID action = PressAction(hit);
      // The pointer must still be on the part that was pressed. A held track stops paging once the
      // thumb has moved under the pointer, as the hit then changes.
      if (id == INPUT_CLICK && action != INPUT_NONE && press_ && press_->hit == hit && press_->button == id)
        id = action;
    }
  } else if (id == INPUT_WHEEL_UP || id == INPUT_WHEEL_DOWN) {
    by_mouse = true;
    if (e.is_release()) acted = false;
  } else if (e.is_release()) {
    acted = false;
  }

  const uint32_t ignored = f | kPassConsumed | kPassUsed;
  if (!acted) return ignored;
  // Relies on the numeric order of Input_ID: only ids from 1 up to highest_repeatable may repeat,
  // and the rest are swallowed.
  if (repeat && (id < 1 || id > options_.highest_repeatable)) return ignored;
  if (repeat && id == INPUT_DECIDE) {
    const CMenu2Item* item = static_cast<const CMenu2&>(*this).GetItem(cursor_);
    if (item && (item->flags & kItemNoDecideRepeat)) return ignored;
  }

  // Mouse decisions skip this test. For the rest, one of the two keys or pad button 0 must count
  // as held at this moment, or the decide is swallowed.
  if (id == INPUT_DECIDE && !by_mouse && options_.decide_only_by_enter &&
      !(KeyHeld(0x1C) || KeyHeld(0x9C) || PadHeld(0)))
    return ignored;
  if (id == INPUT_CANCEL && !by_mouse && options_.cancel_only_by_escape &&
      !(KeyHeld(0x01) || KeyHeld(0x0E) || KeyHeld(0x39) || PadHeld(1)))
    return ignored;

  Input_ID t = INPUT_NONE;
  if (input_translator) Hold([&] { t = input_translator(*this, id, repeat, by_mouse, false); });
  if (t == INPUT_NONE) t = columns_.size() > 1 ? id : OneColumnMapping(id);

  if (t == INPUT_WHEEL_UP || t == INPUT_WHEEL_DOWN) {
    const double now = Now();
    const bool up = t == INPUT_WHEEL_UP;
    const int32_t edge_row = up ? 0 : static_cast<int32_t>(GetRowCount()) - 1;
    // last_wheel_ packs two facts: its size is the time of the last step, its sign the direction,
    // negative for up.
    const bool same_way = up ? last_wheel_ < 0.0 : last_wheel_ > 0.0;
    const bool paused = now - std::fabs(last_wheel_) >= kWheelWrapPause;
    // Keeps a fast spin from running over the end. With the cursor on the last row after a step
    // down at 10.0 seconds, one at 10.1 is dropped; if the next comes at 10.5, the pause is 0.4
    // and it may wrap.
    if (options_.wrap_vertical && cursor_.row == edge_row && same_way && !paused) {
      t = INPUT_NONE;
    } else {
      t = up ? INPUT_UP : INPUT_DOWN;
      // From here on the step is treated like keyboard input, so DoAction sets place for it.
      by_mouse = false;
    }
    // Stored for dropped steps too, so the pause is counted from the latest step, whether or not
    // it moved the cursor.
    last_wheel_ = up ? -now : now;
  }

  Input_ID action = t;
  if (final_translator) {
    Input_ID a = INPUT_NONE;
    Hold([&] { a = final_translator(*this, t, repeat, by_mouse, false); });
    if (a != INPUT_NONE) action = a;
  }
  DoAction(action, repeat, by_mouse);
  return ignored;
}

bool CMenu2::DoAction(Input_ID id, bool repeat, bool by_mouse) {
  const bool place = !by_mouse;
  // Single steps may wrap only on a fresh press, so a held key stops at the edge.
  const bool wrap = !repeat;
  switch (id) {
    case INPUT_UP:
    case INPUT_DOWN:
      return MoveCursorVertically(id == INPUT_UP ? -1 : 1, false, wrap, place, true);
    case INPUT_LEFT:
    case INPUT_RIGHT:
      return MoveCursorHorizontally(id == INPUT_LEFT ? -1 : 1, false, wrap, place, false);
    case INPUT_SCROLL_UP:
    case INPUT_SCROLL_DOWN:
      return MoveCursorVertically(id == INPUT_SCROLL_UP ? -1 : 1, true, false, place, true);
    case INPUT_SCROLL_LEFT:
    case INPUT_SCROLL_RIGHT:
      return MoveCursorHorizontally(id == INPUT_SCROLL_LEFT ? -1 : 1, true, false, place, false);
    case INPUT_PAGE_UP:
    case INPUT_PAGE_DOWN: {
      const int rows = GetPageSize().row;
      return MoveCursorVertically(id == INPUT_PAGE_UP ? -rows : rows, true, false, place, true);
    }
    case INPUT_PAGE_LEFT:
    case INPUT_PAGE_RIGHT: {
      const int columns = GetPageSize().column;
      return MoveCursorHorizontally(id == INPUT_PAGE_LEFT ? -columns : columns, true, false, place, false);
    }
    case INPUT_HOME:
    case INPUT_END: {
      // The full row count is far enough to reach the first or last row from anywhere, and
      // wrapping is off for this move.
      const int rows = static_cast<int>(GetRowCount());
      return MoveCursorVertically(id == INPUT_HOME ? -rows : rows, true, false, place, false);
    }
    case INPUT_FIRST_COLUMN:
    case INPUT_LAST_COLUMN: {
      const int columns = static_cast<int>(columns_.size());
      return MoveCursorHorizontally(id == INPUT_FIRST_COLUMN ? -columns : columns, true, false, place, false);
    }
    case INPUT_PREV_MENU:
    case INPUT_NEXT_MENU: {
      CWidgets& root = GetRootWidgets();
      CWidget* next = id == INPUT_PREV_MENU ? root.FocusPreviousMenu(this) : root.FocusNextMenu(this);
      // The widget that got the focus need not be a CMenu2, and next can be null; the cast gives
      // null in both cases and the pointer stays put.
      if (auto* menu = dynamic_cast<CMenu2*>(next); menu && !by_mouse) menu->MovePointerToCursor(false, true);
      return next != nullptr;
    }
    case INPUT_DECIDE:
    case INPUT_CANCEL: {
      const bool decided = id == INPUT_DECIDE;
      const bool without_cell = decided ? options_.decide_without_cell : options_.cancel_without_cell;
      const cell_t cursor = cursor_;
      Decide(decided, without_cell ? nullptr : &cursor, by_mouse);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace menu2
