// The control procedure: the state every control message reads or changes.
// Messages a program sends never notify the dialog (as with the system's
// controls), except WM_SETTEXT on an edit, which sends EN_CHANGE. Every
// control keeps the font WM_SETFONT gives it (WM_GETFONT answers it).
#include <algorithm>
#include <cstring>

#include "platform/base/mbcs.h"
#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/headless_driver.h"

namespace platform::dialog {
namespace {

// Copies text with a terminating zero into a caller's buffer of `size`
// bytes; returns the bytes copied without the zero.
LRESULT CopyText(const std::string& text, char* out, size_t size) {
  // A null buffer or a size of zero leaves no room even for the terminating zero. Returning here
  // also keeps size - 1 below from wrapping around to a huge count.
  if (out == nullptr || size == 0) return 0;
  // One byte is held back for the zero: "Hello" into a buffer of 4 copies "Hel" and returns 3.
  const size_t count = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

// WPARAM is unsigned, so an index of -1 arrives as a huge number and fails this one test just like
// an index past the end.
bool ValidIndex(const control_t& control, WPARAM index) { return index < control.items.size(); }

// Case-blind comparison of ASCII letters, as the list controls search.
bool EqualIgnoringCase(const std::string& a, const char* b, bool prefix_only) {
  const size_t length = std::strlen(b);
  // The length test also keeps a[i] inside the item's text in the loop below. An empty search text
  // passes as a prefix of every item, but matches exactly only an empty item.
  if (prefix_only ? a.size() < length : a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded; bytes outside that range must be equal as they stand.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

// Searches from after `start` (-1: from the top), wrapping around.
LRESULT FindItem(const control_t& control, WPARAM start, const char* text, bool exact, LRESULT not_found) {
  if (text == nullptr || control.items.empty()) return not_found;
  const size_t count = control.items.size();
  // Going back to a signed type makes a start of -1 negative again, which the next line relies on.
  const int begin = static_cast<int>(static_cast<intptr_t>(start));
  // With 4 items and a start of 2 the order is 3, 0, 1, 2, so the start item itself is tried last.
  // A start of 3 gives first = 4, which the modulo in the loop turns into 0. A start outside the
  // list begins at item 0.
  const size_t first = begin < 0 || static_cast<size_t>(begin) >= count ? 0 : static_cast<size_t>(begin) + 1;
  for (size_t n = 0; n < count; ++n) {
    const size_t i = (first + n) % count;
    if (EqualIgnoringCase(control.items[i].text, text, !exact)) return static_cast<LRESULT>(i);
  }
  return not_found;
}

// Adding and inserting both end here. A position of -1 or one equal to the item count appends; any
// other position outside the list returns the error and changes nothing. A null text makes an
// empty item.
LRESULT InsertItem(control_t& control, WPARAM where, const char* text, LRESULT error) {
  const intptr_t at = static_cast<intptr_t>(where);
  if (at != -1 && (at < 0 || static_cast<size_t>(at) > control.items.size())) return error;
  const size_t index = at == -1 ? control.items.size() : static_cast<size_t>(at);
  control.items.insert(control.items.begin() + static_cast<ptrdiff_t>(index),
                       list_item_t{text ? text : "", 0});
  // The selection stays with its item: with item 2 selected, inserting at 1 or 2 makes it 3,
  // inserting at 3 leaves it at 2. No selection (-1) is below every index and so stays -1.
  if (control.selection >= static_cast<int>(index)) ++control.selection;
  view::ControlChanged(&control);
  return static_cast<LRESULT>(index);
}

LRESULT DeleteItem(control_t& control, WPARAM index, LRESULT error) {
  if (!ValidIndex(control, index)) return error;
  control.items.erase(control.items.begin() + static_cast<ptrdiff_t>(index));
  // Deleting the selected item leaves nothing selected. Deleting one before it shifts the
  // selection down, so a selection of 3 becomes 2 when item 1 goes.
  if (control.selection == static_cast<int>(index))
    control.selection = -1;
  else if (control.selection > static_cast<int>(index))
    --control.selection;
  view::ControlChanged(&control);
  // The answer is the number of items left, not the deleted index.
  return static_cast<LRESULT>(control.items.size());
}

// A combo box shows the selected item's text in its field.
void SelectItem(control_t& control, int index) {
  // The index must be -1 or already checked by the caller, since a combo box reads items[index]
  // without another test. The dialog is not notified; UserSelect does that for the user's own
  // choices.
  control.selection = index;
  if (control.control_kind == control_kind_t::combo_box)
    control.text = index >= 0 ? control.items[static_cast<size_t>(index)].text : std::string();
  view::ControlChanged(&control);
}

void ClampPosition(control_t& control) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. That can happen while a program sets the two ends one after the other: a range of
  // 10 to 5 counts as 10 to 10, and the position becomes 10.
  control.position =
      std::clamp(control.position, control.range_min, std::max(control.range_min, control.range_max));
}

// Cuts text at the limit without splitting a double-byte character.
std::string LimitText(std::string text, size_t limit) {
  // A limit of 0 means no limit. Past this line the text is longer than the limit, so text[end] in
  // the loop stays in bounds.
  if (limit == 0 || text.size() <= limit) return text;
  size_t end = 0;
  while (end < limit) {
    // A lead byte and its follower count as one step of 2. Two double-byte characters (4 bytes)
    // under a limit of 3 keep the first only: the second step would reach 4, so the text is cut at
    // 2. A lead byte with nothing after it counts as a single byte.
    const size_t step =
        IsCp932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  text.resize(end);
  return text;
}

// Pictures keep the image handle they are given; the view shows its own.
LRESULT PictureMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case STM_SETICON:
    case STM_SETIMAGE: {
      const LPARAM previous = control.image;
      // The two messages carry the handle in different parameters: STM_SETICON in wparam,
      // STM_SETIMAGE in lparam. The replaced handle goes back to the caller, and nothing is freed
      // here.
      control.image = message == STM_SETICON ? static_cast<LPARAM>(wparam) : lparam;
      return previous;
    }
    case STM_GETIMAGE:
      return control.image;
    default:
      return 0;
  }
}

LRESULT ButtonMessage(control_t& control, UINT message, WPARAM wparam) {
  switch (message) {
    case BM_GETCHECK:
      return control.check;
    case BM_SETCHECK:
      // The check states run from BST_UNCHECKED to BST_INDETERMINATE, and a larger value is taken
      // as checked: 5 is stored as BST_CHECKED.
      control.check =
          static_cast<UINT>(wparam) <= BST_INDETERMINATE ? static_cast<UINT>(wparam) : BST_CHECKED;
      view::ControlChanged(&control);
      return 0;
    case BM_GETSTATE:
      return control.check;
    case BM_CLICK:
      // This takes the same path as a user's click, so a hidden or disabled button ignores it and
      // a usable one sends BN_CLICKED. BM_SETCHECK, in contrast, notifies nobody.
      UserClick(control.dialog->handle(), control.id);
      return 0;
    default:
      return 0;
  }
}

LRESULT ListMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool combo = control.control_kind == control_kind_t::combo_box;
  const LRESULT error = combo ? CB_ERR : LB_ERR;
  const char* text = reinterpret_cast<const char*>(lparam);
  // Both families share their meanings; map the combo box numbers onto the
  // list box ones.
  if (combo) {
    // Cases that only rename the message break out to the shared switch below; those that a combo
    // box answers in its own way return from here.
    switch (message) {
      case CB_ADDSTRING:
        message = LB_ADDSTRING;
        break;
      case CB_INSERTSTRING:
        message = LB_INSERTSTRING;
        break;
      case CB_DELETESTRING:
        message = LB_DELETESTRING;
        break;
      case CB_RESETCONTENT:
        message = LB_RESETCONTENT;
        break;
      case CB_GETCOUNT:
        message = LB_GETCOUNT;
        break;
      case CB_GETCURSEL:
        message = LB_GETCURSEL;
        break;
      case CB_SETCURSEL:
        message = LB_SETCURSEL;
        break;
      case CB_GETLBTEXT:
        message = LB_GETTEXT;
        break;
      case CB_GETLBTEXTLEN:
        message = LB_GETTEXTLEN;
        break;
      case CB_GETITEMDATA:
        message = LB_GETITEMDATA;
        break;
      case CB_SETITEMDATA:
        message = LB_SETITEMDATA;
        break;
      case CB_FINDSTRINGEXACT:
        message = LB_FINDSTRINGEXACT;
        break;
      case CB_FINDSTRING:
        return FindItem(control, wparam, text, false, error);
      case CB_SELECTSTRING: {
        const LRESULT found = FindItem(control, wparam, text, false, error);
        // A search without a match leaves the present selection alone.
        if (found != error) SelectItem(control, static_cast<int>(found));
        return found;
      }
      case CB_GETDROPPEDWIDTH:
        // Until a positive width is set, the list counts as wide as the control itself.
        return control.dropped_width > 0 ? control.dropped_width : control.rect.right - control.rect.left;
      case CB_SETDROPPEDWIDTH: {
        const int width = static_cast<int>(wparam);
        if (width < 0) return error;
        control.dropped_width = width;
        return std::max<LRESULT>(width, control.rect.right - control.rect.left);
      }
      case CB_SHOWDROPDOWN:
        return TRUE;
      case CB_LIMITTEXT:
        control.text_limit = static_cast<size_t>(wparam);
        return TRUE;
      // Returning here keeps a list box message number sent to a combo box from reaching the
      // switch below.
      default:
        return 0;
    }
  }
  switch (message) {
    case LB_ADDSTRING:
      return InsertItem(control, static_cast<WPARAM>(-1), text, error);
    case LB_INSERTSTRING:
      return InsertItem(control, wparam, text, error);
    case LB_DELETESTRING:
      return DeleteItem(control, wparam, error);
    case LB_RESETCONTENT:
      control.items.clear();
      // Run after the items are gone, this resets the selection, empties a combo box's field as
      // well and tells the view once for everything.
      SelectItem(control, -1);
      return combo ? CB_OKAY : LB_OKAY;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(control.items.size());
    case LB_GETCURSEL:
      return control.selection >= 0 ? control.selection : error;
    case LB_SETCURSEL: {
      // -1 clears the selection (and answers the error value, as the system does).
      if (static_cast<intptr_t>(wparam) == -1 || !ValidIndex(control, wparam)) {
        SelectItem(control, -1);
        return error;
      }
      SelectItem(control, static_cast<int>(wparam));
      return static_cast<LRESULT>(wparam);
    }
    case LB_GETTEXT:
      if (!ValidIndex(control, wparam)) return error;
      // The caller's buffer is as long as LB_GETTEXTLEN says, plus the zero.
      return CopyText(control.items[wparam].text, reinterpret_cast<char*>(lparam),
                      control.items[wparam].text.size() + 1);
    case LB_GETTEXTLEN:
      return ValidIndex(control, wparam) ? static_cast<LRESULT>(control.items[wparam].text.size()) : error;
    case LB_GETITEMDATA:
      return ValidIndex(control, wparam) ? control.items[wparam].data : error;
    case LB_SETITEMDATA:
      if (!ValidIndex(control, wparam)) return error;
      control.items[wparam].data = lparam;
      return TRUE;
    case LB_FINDSTRINGEXACT:
      return FindItem(control, wparam, text, true, error);
    case LB_GETSEL:
      return ValidIndex(control, wparam) && control.selection == static_cast<int>(wparam) ? 1 : 0;
    case LB_GETTOPINDEX:
    case LB_SETTOPINDEX:
      return 0;
    default:
      return 0;
  }
}

// Messages that change the range or the position break out of the switch, so that the position is
// clamped and the view told at the bottom. The others return directly. A new setter for either
// value has to break too, or the thumb could stay outside its range.
LRESULT TrackMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case TBM_GETPOS:
      return control.position;
    case TBM_GETRANGEMIN:
      return control.range_min;
    case TBM_GETRANGEMAX:
      return control.range_max;
    case TBM_SETPOS:
      control.position = static_cast<int>(lparam);
      break;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit values packed into one parameter; the cast to SHORT turns a
      // low word of 0xFFF6 into -10.
      control.range_min = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lparam)));
      control.range_max = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lparam)));
      break;
    case TBM_SETRANGEMIN:
      control.range_min = static_cast<int>(lparam);
      break;
    case TBM_SETRANGEMAX:
      control.range_max = static_cast<int>(lparam);
      break;
    case TBM_GETPAGESIZE:
      return TrackPageSize(control);
    case TBM_SETPAGESIZE: {
      // The answer is the size in effect, which may be the computed one: a range of 0 to 100 with
      // no size set answers 20. The stored size is at least 1, so from then on TrackPageSize uses
      // it.
      const int previous = TrackPageSize(control);
      control.page_size = std::max(static_cast<int>(lparam), 1);
      return previous;
    }
    case TBM_GETLINESIZE:
      return control.line_size;
    case TBM_SETLINESIZE: {
      const int previous = control.line_size;
      control.line_size = std::max(static_cast<int>(lparam), 1);
      return previous;
    }
    default:
      return 0;
  }
  (void)wparam;
  ClampPosition(control);
  view::ControlChanged(&control);
  return 0;
}

LRESULT ProgressMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  // Read before any change, because PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT answer the position
  // they replace. A delta of -15 at position 40 moves to 25 and answers 40.
  const int previous = control.position;
  switch (message) {
    case PBM_SETRANGE: {
      const LRESULT old =
          MAKELPARAM(static_cast<WORD>(control.range_min), static_cast<WORD>(control.range_max));
      // The words are taken as unsigned here, unlike in TBM_SETRANGE, so 0xFFFF means 65535 and
      // not -1.
      control.range_min = LOWORD(static_cast<uintptr_t>(lparam));
      control.range_max = HIWORD(static_cast<uintptr_t>(lparam));
      ClampPosition(control);
      view::ControlChanged(&control);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old =
          MAKELPARAM(static_cast<WORD>(control.range_min), static_cast<WORD>(control.range_max));
      control.range_min = static_cast<int>(wparam);
      control.range_max = static_cast<int>(lparam);
      ClampPosition(control);
      view::ControlChanged(&control);
      return old;
    }
    case PBM_GETRANGE:
      // A nonzero wparam asks for the low end, zero for the high end.
      return wparam ? control.range_min : control.range_max;
    case PBM_GETPOS:
      return control.position;
    case PBM_SETPOS:
      control.position = static_cast<int>(wparam);
      break;
    case PBM_DELTAPOS:
      control.position += static_cast<int>(wparam);
      break;
    case PBM_SETSTEP: {
      const int old = control.step;
      control.step = static_cast<int>(wparam);
      return old;
    }
    case PBM_STEPIT:
      control.position += control.step;
      // Stepping past the end starts again from the beginning.
      if (control.position > control.range_max) control.position = control.range_min;
      break;
    default:
      return 0;
  }
  ClampPosition(control);
  view::ControlChanged(&control);
  return previous;
}

LRESULT TabMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(control.items.size());
    case TCM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const TCITEMA*>(lparam);
      if (item == nullptr) return -1;
      // Any position past the last tab, -1 included, appends.
      const size_t at = std::min<size_t>(wparam, control.items.size());
      // The mask says which fields the caller filled in; the others may hold anything and must not
      // be used.
      list_item_t entry{(item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : "",
                        (item->mask & TCIF_PARAM) != 0 ? item->lParam : 0};
      control.items.insert(control.items.begin() + static_cast<ptrdiff_t>(at), std::move(entry));
      // The first tab inserted becomes the selected one. After that the selection keeps to its
      // tab: with tab 1 selected, an insertion at 0 makes it 2.
      if (control.selection < 0)
        control.selection = 0;
      else if (control.selection >= static_cast<int>(at) && control.items.size() > 1)
        ++control.selection;
      view::ControlChanged(&control);
      return static_cast<LRESULT>(at);
    }
    case TCM_DELETEALLITEMS:
      control.items.clear();
      control.selection = -1;
      view::ControlChanged(&control);
      return TRUE;
    case TCM_GETCURSEL:
      return control.selection;
    case TCM_SETCURSEL: {
      const int previous = control.selection;
      // A bad index keeps the present tab. No TCN_ notification goes out for this message;
      // UserSelectTab sends those.
      if (!ValidIndex(control, wparam)) return -1;
      control.selection = static_cast<int>(wparam);
      view::ControlChanged(&control);
      return previous;
    }
    case TCM_ADJUSTRECT: {
      // The display area lies below one row of tabs, inside a 2-pixel frame.
      auto* rect = reinterpret_cast<RECT*>(lparam);
      if (rect == nullptr) return 0;
      constexpr LONG kTabRow = 21;
      constexpr LONG kFrame = 2;
      // A nonzero wparam asks the reverse question, from display area to whole control. The
      // rectangle 0, 0, 200, 100 becomes 2, 23, 198, 98, and the reverse call turns that back into
      // the first.
      const LONG sign = wparam ? -1 : 1;
      rect->left += sign * kFrame;
      rect->right -= sign * kFrame;
      rect->top += sign * (kTabRow + kFrame);
      rect->bottom -= sign * kFrame;
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT EditMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case EM_LIMITTEXT:
      control.text_limit = wparam;
      return 0;
    case EM_GETLIMITTEXT:
      return control.text_limit != 0 ? static_cast<LRESULT>(control.text_limit) : 0x7FFFFFFE;
    case EM_SETREADONLY:
      control.read_only = wparam != 0;
      view::ControlChanged(&control);
      return TRUE;
    case EM_REPLACESEL: {
      // The stored selection may be older than the text, so both ends are brought inside it first;
      // substr throws when its start lies past the end.
      const size_t start = std::min<size_t>(control.selection_start, control.text.size());
      const size_t end = std::clamp<size_t>(control.selection_end, start, control.text.size());
      const std::string inserted = lparam ? reinterpret_cast<const char*>(lparam) : "";
      // For "abcdef" with 2 to 4 selected, inserting "X" gives "abXef" and puts the caret at 3.
      control.text =
          LimitText(control.text.substr(0, start) + inserted + control.text.substr(end), control.text_limit);
      control.selection_start = control.selection_end =
          static_cast<DWORD>(std::min(start + inserted.size(), control.text.size()));
      view::ControlChanged(&control);
      return 0;
    }
    case EM_GETLINECOUNT:
      return 1 + std::count(control.text.begin(), control.text.end(), '\n');
    case EM_SETSEL: {
      // -1 as the start removes the selection; an end of -1 (or past the
      // text) means the end of the text.
      const DWORD length = static_cast<DWORD>(control.text.size());
      const auto start = static_cast<intptr_t>(wparam);
      const auto end = static_cast<intptr_t>(lparam);
      if (start < 0) {
        // The selection collapses onto its end: 2 to 5 becomes 5 to 5.
        control.selection_start = control.selection_end;
        return 0;
      }
      control.selection_start = std::min<DWORD>(static_cast<DWORD>(start), length);
      control.selection_end = end < 0 ? length : std::min<DWORD>(static_cast<DWORD>(end), length);
      // Callers may give the ends in either order. After the swap start <= end <= length holds,
      // and EM_GETSEL answers 2 and 5 for a selection set as 5 to 2.
      if (control.selection_start > control.selection_end)
        std::swap(control.selection_start, control.selection_end);
      return 0;
    }
    case EM_GETSEL:
      // Either pointer may be null. The packed return value holds just 16 bits of each end, while
      // the pointers receive the full values.
      if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = control.selection_start;
      if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = control.selection_end;
      return MAKELPARAM(static_cast<WORD>(control.selection_start), static_cast<WORD>(control.selection_end));
    default:
      return 0;
  }
}

}  // namespace

int TrackPageSize(const control_t& control) {
  if (control.page_size > 0) return control.page_size;
  // Without a set size a page is a fifth of the range, but at least 1: 0 to 100 gives 20, 0 to 3
  // gives 1. UserTrackKey pages by the same function, so messages and keys agree.
  return std::max((control.range_max - control.range_min) / 5, 1);
}

// The default procedure of every control. Text, font and destroy messages are answered alike for
// all kinds; the rest goes to the handler for the control's kind. An unknown handle answers 0.
LRESULT ControlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  control_t* control = FindControl(window);
  if (control == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lparam);
      control->text = text != nullptr ? text : "";
      if (control->control_kind == control_kind_t::edit)
        control->text = LimitText(control->text, control->text_limit);
      view::ControlChanged(control);
      if (control->control_kind == control_kind_t::edit) {
        // The caret is reset before the notification, since the dialog may set a selection in
        // answer. The control may even be destroyed by it, so nothing touches the record
        // afterwards.
        control->selection_start = control->selection_end = 0;
        NotifyEditChanged(control);
      }
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(control->text, reinterpret_cast<char*>(lparam), wparam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(control->text.size());
    case WM_SETFONT:
      // The font stays the caller's: it is neither copied nor freed here.
      control->font = wparam;
      view::ControlChanged(control);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(control->font);
    case WM_DESTROY:
      // Nothing is taken down here. DestroyWindow and DestroyDialog send this message so that a
      // subclass procedure can clean up, and remove the record themselves.
      return 0;
    default:
      break;
  }
  switch (control->control_kind) {
    case control_kind_t::push_button:
    case control_kind_t::default_button:
    case control_kind_t::check_box:
    case control_kind_t::radio_button:
      return ButtonMessage(*control, message, wparam);
    case control_kind_t::combo_box:
    case control_kind_t::list_box:
      return ListMessage(*control, message, wparam, lparam);
    case control_kind_t::track_bar:
      return TrackMessage(*control, message, wparam, lparam);
    case control_kind_t::progress_bar:
      return ProgressMessage(*control, message, wparam, lparam);
    case control_kind_t::tab:
      return TabMessage(*control, message, wparam, lparam);
    case control_kind_t::edit:
      return EditMessage(*control, message, wparam, lparam);
    case control_kind_t::icon:
    case control_kind_t::picture:
      return PictureMessage(*control, message, wparam, lparam);
    case control_kind_t::up_down:
      return UpDownMessage(*control, message, wparam, lparam);
    case control_kind_t::list_view:
      return ListViewMessage(*control, message, wparam, lparam);
    default:
      return 0;
  }
}

}  // namespace platform::dialog
