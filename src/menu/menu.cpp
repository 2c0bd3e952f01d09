// The list menu's model: the global list, set-up, rows, activation and the
// cursor.
#include "menu/menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/frame/process.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/input/di_application.h"
#include "menu/menu_state.h"
#include "menu2/main_frame_layout.h"
#include "platform/base/local_heap.h"
#include "plib/file_load.h"
#include "plib/record_layout.h"
#include "plib/resource_path.h"

namespace menu_detail {

// Keeps live menus in one shared list, entered in the constructor and left in the destructor, with
// at most one of them active. Create runs a new menu through Setup, then gives it the default
// pictures and font; rows added afterwards are measured with that font, and each updates the
// content size and the placement. Activation, cursor moves and destruction reach the owner through
// Notify. Its callback may delete the menu it is called for, so code that still needs the menu
// checks IsAlive first.
menu_state_t& state() {
  static menu_state_t s;
  return s;
}

int32_t WheelResetValue() { return g_DIApplication ? g_DIApplication->wheel_reset : 0; }

namespace {

// "mainFrame.dat" in its one layout, or nothing when the size is not the
// record's (the record stays zero).
void ReadLayoutRecord(int32_t (&record)[16]) {
  using layout = menu2::main_frame_layout;
  static_assert(sizeof(int32_t) * std::size(layout::fields) == sizeof(menu_state_t::record));
  const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, "mainFrame");
  if (!path) return;
  DWORD size = 0;
  void* block = LoadFile(path, &size);
  if (!block) return;
  // A record left at zero is still usable: Layout then takes its margins from half the picture
  // sizes.
  if (size == layout::size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < std::size(layout::fields); ++i)
      record[i] = plovik::layout::read(bytes, layout::fields[i]);
  }
  LocalFree(block);
}

int32_t LineCount(const std::string& text) {
  return 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

}  // namespace menu_detail

using namespace menu_detail;

CMenu::CMenu() {
  menu_state_t& s = state();
  s.menus.push_back(this);
  if (!s.record_read) {
    // Set before the read, so a missing or odd-sized file is tried once and not again for each new
    // menu.
    s.record_read = true;
    ReadLayoutRecord(s.record);
  }
}

CMenu::~CMenu() {
  menu_state_t& s = state();
  // Off the list before code 20 goes out: IsAlive is already false in that callback, while rows
  // and font can still be read.
  s.menus.remove(this);
  Notify(kMenuDestroy, 0);
  for (texture_ptr& image : images) image.reset();
  rows.clear();
  row_fonts.clear();
  font.reset();
  blur.reset();
  if (s.active == this) Deactivate();
}

int32_t CMenu::Notify(int32_t code, intptr_t argument) {
  return callback ? callback(this, code, argument, user_data) : 0;
}

bool CMenu::Setup(int32_t y, int32_t height, callback_t cb, void* data, int32_t given_flags) {
  flags = given_flags | kMenuFollowPointer;
  y_override = y;
  x_override = width_override = height_override = INT_MIN;
  row_height = height;
  callback = cb;
  user_data = data;
  if (!(given_flags & kMenuKeepOpeningKey) && !(given_flags & (kMenuDisabled | kMenuPassive)))
    state().swallow_key = true;
  Layout(this);
  return Notify(kMenuSetup, 0) == 0;
}

CMenu* CMenu::Create(std::unique_ptr<CMenu> owned, int32_t y, int32_t height, callback_t cb, void* data,
                     int32_t given_flags) {
  if (!owned) return nullptr;
  // Released before Setup because the callback may delete the menu while refusing it; a unique_ptr
  // still holding it would delete it twice. IsAlive below tells the two cases apart.
  CMenu* menu = owned.release();
  if (!menu->Setup(y, height, cb, data, given_flags)) {
    if (IsAlive(menu)) delete menu;
    return nullptr;
  }
  menu_state_t& s = state();
  if (s.default_images[0])
    for (int i = 0; i < kFrameSlots; ++i) menu->images[i] = s.default_images[i];
  menu->SetFont(DefaultFont());
  Layout(menu);
  return menu;
}

menu_font_ptr CMenu::EnsureFont() {
  if (!font && MenuShell.make_font) font = MenuShell.make_font(font_description);
  return font;
}

int32_t CMenu::AddItem(const CMenuItem& source) {
  rows.push_back(std::make_unique<CMenuItem>(source));
  row_fonts.emplace_back();
  fit_state_.push_back(0);
  row_font_width_.push_back(0);
  CMenuItem& row = *rows.back();
  SIZE size{0, 0};
  if (menu_font_t* f = EnsureFont().get()) size = f->Extent(row.text.c_str());
  const int32_t lines = LineCount(row.text);
  if (lines > 1) {
    most_lines = std::max(most_lines, lines);
    // Every line of a row is one line tall: the measured height of the whole
    // text would count the lines twice.
    const int32_t line = font && font->LineHeight() > 0 ? font->LineHeight() : size.cy / lines;
    // The row with the most lines sets the height for all rows: two lines of 16 pixels give 2.8 *
    // 16 = 44.8, cut to 44. A single-line row never changes the height.
    const int32_t height = static_cast<int32_t>((most_lines + 0.8) * line);
    if (height != row_height) {
      row_height = height;
      for (auto& r : rows) r->text_rect.bottom = row_height;
    }
  }
  row.text_rect = RECT{0, 0, size.cx, row_height};
  content_width = std::max(content_width, static_cast<int32_t>(size.cx));
  // All rows share one height, so the content is as tall as they are together.
  content_height = static_cast<int32_t>(rows.size()) * row_height;
  Layout(this);
  return static_cast<int32_t>(rows.size()) - 1;
}

void CMenu::SetFont(const LOGFONTA& description) {
  font_description = description;
  font.reset();
  // Shrunken row fonts were made from the old description, so they go together with their fit
  // state and DrawRows checks each row afresh.
  for (auto& f : row_fonts) f.reset();
  std::fill(fit_state_.begin(), fit_state_.end(), 0);
  if (MenuShell.make_font) font = MenuShell.make_font(font_description);
}

CMenuItem* CMenu::At(int32_t index) {
  if (index < 0) index = current;
  if (index < 0 || index >= static_cast<int32_t>(rows.size())) return nullptr;
  return rows[index].get();
}

bool CMenu::GetRowRect(int32_t index, RECT* rect) const {
  if (index < 0) index = current;
  if (index >= static_cast<int32_t>(rows.size())) return false;
  const int32_t top = inner.top + index * row_height - scroll;
  RECT r{inner.left, top, inner.right, top + row_height};
  // A row outside the view is not refused but flattened to zero height at the edge: with inner.top
  // 100, 30-pixel rows and scroll 45, row 0 spans 55 to 85 and becomes 100 to 100. The max keeps
  // clamp's bounds in order should the view have a negative height.
  r.top = std::clamp(r.top, inner.top, std::max(inner.top, inner.bottom));
  r.bottom = std::clamp(r.bottom, inner.top, std::max(inner.top, inner.bottom));
  if (rect) *rect = r;
  return true;
}

void CMenu::Activate() {
  menu_state_t& s = state();
  if (s.active == this) return;
  if (CMenu* other = s.active) {
    // The outgoing menu cannot veto the change; a nonzero answer only spares it the code 14 with
    // -1 that would follow.
    if (other->Notify(kMenuOtherActivating, reinterpret_cast<intptr_t>(this)) == 0 && IsAlive(other))
      other->Notify(kMenuCursor, -1);
    if (!IsAlive(this)) return;
  }
  s.active = this;
  if (Notify(kMenuActivating, current) == 0 && IsAlive(this)) Notify(kMenuCursor, current);
  HideBalloon();
  if (!IsAlive(this)) return;
  flags |= kMenuFollowPointer;
  wheel = WheelResetValue();
}

void CMenu::Deactivate() {
  menu_state_t& s = state();
  if (s.active != this) return;
  wheel = WheelResetValue();
  // Cleared before the search, so the successor's Activate finds no outgoing menu to notify.
  // Walking from the back picks the newest menu that qualifies.
  s.active = nullptr;
  for (auto it = s.menus.rbegin(); it != s.menus.rend(); ++it) {
    CMenu* m = *it;
    if (m != this && !m->rows.empty() && !(m->flags & (kMenuDisabled | kMenuPassive | kMenuHidden))) {
      m->Activate();
      break;
    }
  }
  HideBalloon();
}

bool CMenu::MoveCursor(int32_t delta) {
  if (flags & (kMenuPassive | kMenuDisabled)) return false;
  const int32_t count = static_cast<int32_t>(rows.size());
  if (count == 0) {
    current = 0;
    return false;
  }
  const int32_t start = current;
  // Sixty-four bits keep a huge delta from overflowing. With 5 rows, row 0 and delta -1, wrapping
  // gives -1 % 5 + 5 = 4, while clamping stays at 0.
  int64_t t = static_cast<int64_t>(current) + delta;
  if (flags & kMenuWrap) {
    t %= count;
    if (t < 0) t += count;
  } else {
    t = std::clamp<int64_t>(t, 0, count - 1);
  }
  if (rows[t]->flags & kMenuItemDisabled) {
    int32_t direction = delta < 0 ? -1 : 1;
    bool wrapped = false;
    // Each row is visited at most twice: once each way.
    for (int32_t steps = 0; steps < 2 * count && (rows[t]->flags & kMenuItemDisabled); ++steps) {
      int64_t next = t + direction;
      if (next < 0 || next >= count) {
        // Only a single step may wrap past disabled rows, and only once. Otherwise the search
        // turns back at the end: rows 0 to 3 with row 3 disabled, moving down from 2 without wrap,
        // tries 3, turns and stops at 2, so nothing changes.
        if ((flags & kMenuWrap) && (delta == 1 || delta == -1) && !wrapped) {
          wrapped = true;
          next = next < 0 ? count - 1 : 0;
        } else {
          direction = -direction;
          next = t + direction;
          if (next < 0 || next >= count) break;
        }
      }
      t = next;
      if (t == start) break;
    }
  }
  current = static_cast<int32_t>(t);
  HideBalloon();
  const int32_t visible = inner.bottom - inner.top;
  // Scrolls by the least amount that shows the row: from scroll 0, with 30-pixel rows and a
  // 90-pixel view, row 3 gives 4 * 30 - 90 = 30.
  if (row_height * current < scroll) scroll = row_height * current;
  if ((current + 1) * row_height > scroll + visible) scroll = (current + 1) * row_height - visible;
  if (height_override != INT_MIN && row_height > 0 && height_override / row_height >= count &&
      scroll >= row_height)
    scroll = 0;
  const bool changed = current != start;
  if (changed) {
    Notify(kMenuCursor, current);
    if (!IsAlive(this)) return true;
  }
  if ((flags & (kMenuWarpPointer | kMenuKeyMove)) && state().drag_mode == 0) flags |= kMenuFollowPointer;
  return changed;
}

bool CMenu::Focus(CMenu* menu) {
  if (!IsAlive(menu)) return false;
  menu->Activate();
  HideBalloon();
  return true;
}

// Compares addresses and never reads through the pointer, so it can be asked about a menu that has
// been deleted.
bool CMenu::IsAlive(const CMenu* menu) {
  if (!menu) return false;
  const auto& menus = state().menus;
  return std::find(menus.begin(), menus.end(), menu) != menus.end();
}

bool CMenu::AllInactive() {
  for (const CMenu* m : state().menus)
    if (!(m->flags & kMenuHidden)) return false;
  return true;
}

// Each destructor takes its menu off the list, which ends the loop; starting from the front each
// time also copes with callbacks that delete other menus.
void CMenu::DeleteAll() {
  auto& menus = state().menus;
  while (!menus.empty()) delete menus.front();
}

void CMenu::HideBalloon() {
  menu_state_t& s = state();
  // DrawRows feeds this time to HighlightAlpha, so every call also restarts the highlight's pulse
  // from alpha 0.
  s.balloon_time = 0.0;
  s.balloon_countdown = AppSettings.BalloonTime;
  s.balloon.reset();
  s.balloon_tried = false;
}

CMenu* CMenu::Active() { return state().active; }
const std::list<CMenu*>& CMenu::List() { return state().menus; }
double CMenu::BalloonTime() { return state().balloon_time; }

void CMenu::ResetInputState() {
  menu_state_t& s = state();
  s.previous_key = 0;
  s.repeat_timer = 0.0;
  s.swallow_key = false;
  s.drag_mode = 0;
  s.grab_offset = 0;
  s.balloon.reset();
  s.balloon_tried = false;
  s.balloon_time = 0.0;
  s.balloon_countdown = 0;
}

const int32_t* CMenu::LayoutRecord() { return state().record; }

void CMenu::SetLayoutRecord(const int32_t record[16]) {
  menu_state_t& s = state();
  s.record_read = true;
  std::copy_n(record, 16, s.record);
}

void CMenu::SetDefaultFontHeight(int32_t height) {
  // Fills the font first; otherwise the first later call of DefaultFont would put 25 over this
  // height.
  DefaultFont();
  state().default_font.lfHeight = height;
}

const LOGFONTA& CMenu::DefaultFont() {
  menu_state_t& s = state();
  if (!s.default_font_ready) {
    s.default_font_ready = true;
    // The bold antialiased entry of the current group; start-up later puts the
    // message-font height in place of this one.
    const D3DFontDesc* presets = CurrentFontPresets();
    if (presets) s.default_font = presets[1].log_font;
    s.default_font.lfHeight = 25;
  }
  return s.default_font;
}

void CMenu::ForgetDefaultFont() {
  menu_state_t& s = state();
  s.default_font = LOGFONTA{};
  s.default_font_ready = false;
}

// The pulse starts at 0, peaks at 255 after about 0.79 seconds and repeats about every 1.57; at
// 0.25 seconds it is 122.
uint32_t CMenu::HighlightAlpha(double seconds) {
  return static_cast<uint32_t>(std::fabs(std::sin(2.0 * seconds)) * 255.0);
}

void CMenu::ClampScroll() {
  if (height_override == INT_MIN) {
    scroll = 0;
    return;
  }
  scroll = std::clamp(scroll, 0, std::max(0, content_height - height_override));
}

void CMenu::ScrollBy(int32_t delta) {
  scroll += delta;
  ClampScroll();
}
