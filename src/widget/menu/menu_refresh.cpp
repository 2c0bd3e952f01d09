// The list menu's per-frame work: the refresh that sizes and places the
// toolkit menu, its drawing, the cell drawing and the input step.
#include <algorithm>
#include <cmath>

#include "core/general/draw_state.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu2/menu2_text.h"
#include "plib/resource_path.h"
#include "widget/draw_helpers.h"
#include "widget/menu/menu.h"

namespace plovik::widget::menu {

namespace {

constexpr uint32_t kFontFlags = 0x10C00;
constexpr uint32_t kLowFlags = 7;
constexpr uint32_t kGreyIcons = 0x800;

// Measured as the toolkit measures the cells it draws: with the font's own
// draw flags (their low bits already cleared) and the font's own icon sheet,
// the menu's or the blank one, never the program-wide sheet.
float text_width(D3DFont* font, const std::string& text) {
  if (!font || text.empty()) return 0.0f;
  const auto& extent = menu2::TextEngine().extent;
  if (!extent) return 0.0f;
  return static_cast<float>(extent(*font, text.c_str(), text.c_str() + text.size()).cx);
}

}  // namespace

void menu_t::place_cursor(menu2::cell_t cell) {
  // A cursor_setter replaces the toolkit's move, so it has to set the cursor itself.
  if (cursor_setter)
    cursor_setter(*menu, cell);
  else
    menu->SetCursor(cell, true);
}

void menu_t::rebuild(const draw::state_t& state) {
  // Read from kept_scale, not from state, so predraw has to store a new scale before it calls
  // this.
  const float sy = kept_scale.y, sx = kept_scale.x;
  // Font height 20 at a scale of 1.5 gives 30. The minimum of 1 guards against a zero height and
  // keeps h apart from the 0 that set_icons stores to force new fonts.
  const int32_t h = std::max(1, static_cast<int32_t>(round_even(static_cast<float>(font_height) * sy)));
  if (h != device_font_height) {
    device_font_height = h;
    std::shared_ptr<D3DFont_UserIcon> sheet;
    if (!icon_sheet_name.empty())
      sheet = D3DFont_UserIcon::FromFile(GetResourcePath(RESOURCE_FOLDER::PICTURE, icon_sheet_name),
                                         icon_cell_size);
    auto dress = [&](const std::shared_ptr<D3DFont>& font) {
      if (!font) return;
      font->draw_flags = kFontFlags;
      if (sheet)
        font->icon_sheet = sheet;
      else
        font->SetBlankIconSheet(icon_cell_size);
    };
    // Through the toolkit's text engine, which makes them with MakeFont.
    const auto& make_font = menu2::TextEngine().make_font;
    std::shared_ptr<D3DFont> font = make_font ? make_font(h, 2) : nullptr;
    dress(font);
    menu->SetFont(font);
    if (icons) {
      icons->font = make_font ? make_font(h, 1) : nullptr;
      dress(icons->font);
      // Integer arithmetic: at h = 30 the offset is 360 / 100 = 3 pixels.
      icons->offset = D3DXVECTOR2(0.0f, static_cast<float>(h * 12 / 100));
    }
  }
  // Done at every rebuild, not just for new fonts, so a changed transform_tags is picked up by the
  // next one. It has to precede the measuring below, which uses these flags.
  if (D3DFont* font = menu->GetFontHolder().get()) {
    font->draw_flags = (transform_tags ? font->draw_flags | kD3DFontTransformTags
                                       : font->draw_flags & ~kD3DFontTransformTags) &
                       ~kLowFlags;
  }

  const int32_t r = 120 * h / 100;
  // A fixed count is used even when the menu holds fewer rows; a negative one takes the length of
  // the current column.
  const int32_t rows = visible_rows >= 0 ? visible_rows : column_rows(menu->GetCurrentColumnIndex());
  if (visible_rows == 1 && menu->options().snap_vertical) {
    // A one-row view is scrolled by pixels (a single line that slides), not
    // snapped to whole rows.
    menu2::CMenu2::SOptions options = menu->options();
    options.snap_vertical = false;
    menu->SetOptions(options);
  }
  // The header row is as tall as its text: a title with a caption under it
  // takes two rows, or the caption would fall under the first row.
  const int32_t header_rows = header_lines();
  const bool header = header_rows > 0;
  menu->SetHeaderHeight(static_cast<float>(r * header_rows));
  // At h = 30 the row height r is 36, so five rows and two header lines give 36 * 7 = 252.
  // Vertical alignment below uses the same total.
  const float a = static_cast<float>(r * (rows + header_rows));

  if (std::isnan(width) && icons) {
    D3DFont* text_font = menu->GetFont();
    D3DFont* icon_font = icons->font.get();
    auto row_width = [&](const menu2::CMenu2Item* text, const menu2::CMenu2Item* icon) {
      const float tw = text ? text_width(text_font, text->text) : 0.0f;
      const float iw = icon ? text_width(icon_font, icon->text) : 0.0f;
      // The gap of half a font height is added whenever both cells exist, even if the icon text is
      // empty. At h = 30, a text of 100 and an icon of 20 need 135.
      return tw + iw + (text && icon ? static_cast<float>(h / 2) : 0.0f);
    };
    float w = 0.0f;
    const int32_t count = column_rows(0);
    for (int32_t row = 0; row < count; ++row) {
      const menu2::CMenu2Item* icon = menu->GetColumnCount() > 1 ? menu->GetItem({1, row}) : nullptr;
      w = std::max(w, row_width(menu->GetItem({0, row}), icon));
    }
    if (header)
      w = std::max(w, row_width(menu->GetColumnHeader(0),
                                menu->GetColumnCount() > 1 ? menu->GetColumnHeader(1) : nullptr));
    // Both columns get the same half, rounded down: 67 each for a width of 135.
    menu->SetCellSize(std::floor(w * 0.5f), static_cast<float>(r));
    menu->SetSize(w, a);
  } else if (std::isnan(width)) {
    menu->SetCellSize(menu->GetCellSizeSetting().x, static_cast<float>(r));
    menu->SetSize(menu2::CMenu2::kAuto, a);
    // Measured now, not at the first draw: the menu is placed by its width
    // just below.
    menu->AutoSize();
  } else {
    // Scaled and rounded before halving: a width of 201 with icons gives cells of 100 in a menu
    // that stays 201 wide.
    const float t = round_even(width * sx);
    menu->SetCellSize(icons ? std::floor(t / 2) : t, static_cast<float>(r));
    menu->SetSize(t, a);
  }

  menu->Layout();
  // The width is read only after this callback, so a size it sets counts in the horizontal
  // alignment.
  if (on_layout) on_layout(*menu);
  const float in_use = menu->GetSize().x;

  D3DXVECTOR2 p = position;
  if (!is_identity(state)) D3DXVec2TransformCoord(&p, &position, state.transform.get());
  float x = p.x, y = p.y;
  // The alignment says which point of the menu lies on the position: horizontally 0 is the middle,
  // 1 the right edge, anything else the left. For x = 640 and a width of 300 the left edge lands
  // at 490, 340 or 640. Vertically 0 is the middle, 1 and 2 the bottom, anything else the top.
  if (align.horizontal == 0)
    x -= in_use * 0.5f;
  else if (align.horizontal == 1)
    x -= in_use;
  if (align.vertical == 0)
    y -= a * 0.5f;
  else if (align.vertical == 1 || align.vertical == 2)
    y -= a;
  menu->SetPosition(round_even(x), round_even(y));
  // Takes the width back to logical units and rounds up: 301 at a scale of 1.5 gives 201. A scale
  // of 0 or less counts as 1.
  const double scene_scale = SceneScale > 0 ? SceneScale : 1.0;
  logical_width = static_cast<float>(std::ceil(in_use / scene_scale));
}

void menu_t::predraw(const draw::state_t& state) {
  bool forced = false;
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // A transform that cannot be decomposed leaves the kept scale and translation as they were.
  // Rotation is not compared, so a change in it alone forces no rebuild.
  if (draw::decompose(state.transform, scale, rotation, translation) &&
      (scale.x != kept_scale.x || scale.y != kept_scale.y || scale.z != kept_scale.z ||
       translation.x != kept_translation.x || translation.y != kept_translation.y ||
       translation.z != kept_translation.z)) {
    kept_scale = scale;
    kept_translation = translation;
    forced = true;
  }
  if (forced || built_geometry_ != geometry_revision) {
    // Noted before the rebuild, so a revision bumped from on_layout is not lost but brings another
    // rebuild at the next predraw.
    built_geometry_ = geometry_revision;
    rebuild(state);
  }

  // Applied after the rebuild, because that may change the cell sizes that scrolling and cursor
  // placement depend on. A post_refresh already set to 2 is kept.
  if (!std::isnan(pending_scroll)) {
    menu->SetScroll(D3DXVECTOR2(0.0f, round_even(pending_scroll)));
    if (post_refresh == 0) post_refresh = 1;
    pending_scroll = std::nanf("");
  }
  if (pending_row != INT_MIN) {
    const int32_t row =
        pending_row < 0 ? column_rows(menu->GetCurrentColumnIndex()) - pending_row : pending_row;
    place_cursor({icons ? 1 : 0, row});
    if (post_refresh == 0) post_refresh = 1;
    pending_row = INT_MIN;
  }
  if (post_refresh == 1) {
    menu->EnsureCursorVisible(menu->GetCursor());
  } else if (post_refresh == 2) {
    menu->UpdateGeometry();
    menu->EnsureCellMargin(menu->GetCursor(), 0.25f);
  }
  post_refresh = 0;

  if (first_refresh) {
    first_refresh = false;
    const int32_t last = static_cast<int32_t>(menu->GetColumnCount()) - 1;
    const menu2::cell_t cursor = menu->GetCursor();
    // The on_cursor_moved hook corrects the column only when it is called, so a starting cursor
    // outside the last column is moved there once here.
    if (icons && last > 0 && cursor.column != last) place_cursor({last, cursor.row});
    // Now placed, the menu asks for the mouse pointer (the request cleared at
    // construction) and reopens the root's placement window.
    menu->RequestPointerPlacement();
  }
}

void menu_t::draw(const draw::state_t& /*state*/) {
  // One live token is enough to make each menu leave its drawing to the root, and visible must
  // then stay true. Otherwise the menu draws itself now and is hidden again, so that the root does
  // not draw it too.
  menu->visible = true;
  if (!shown_group().expired()) return;  // the root draws the shown menus
  menu->DrawNow();
  menu->visible = false;
}

void menu_t::draw_cell(const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& p) {
  if (!p.item || !p.font) return;
  const menu2::CMenu2Item& item = *p.item;
  const uint32_t saved = p.font->draw_flags;
  if (p.column < 0 || p.row < 0) p.font->draw_flags &= ~(kGreyIcons | kLowFlags);
  const D3DCOLOR color = item.ColorFor(p.state);

  if (icons && p.column != 0 && icons->font) {
    menu2::CMenu2Item::SDrawParam with_icons = p;
    with_icons.font = icons->font.get();
    menu2::CMenu2Item::DrawText(with_icons, item, color, item.outline_color, &icons->offset,
                                item.text.c_str(), item.text.size());
  } else if (p.column == 0 && (item.flags & kBackquoteFlag)) {
    // Every piece after a backquote is drawn behind the prefix, all at the
    // same place.
    const std::string& text = item.text;
    size_t start = 0;
    bool first = true;
    std::string piece;
    // The text a`b draws a, then the prefix and b. The first piece gets no prefix because the add
    // methods have already put it in front. After a closing backquote the last piece is empty and
    // is skipped.
    while (start <= text.size()) {
      const size_t end = std::min(text.find('`', start), text.size());
      piece.assign(first ? "" : prefix.c_str());
      piece.append(text, start, end - start);
      const bool last = end == text.size();
      if (first || !last || end > start)
        menu2::CMenu2Item::DrawText(p, item, color, item.outline_color, nullptr, piece.c_str(), piece.size());
      first = false;
      start = end + 1;
    }
  } else {
    menu2::CMenu2Item::DrawText(p, item, color, item.outline_color, nullptr, item.text.c_str(),
                                item.text.size());
  }
  // The cells share this font, so changes made for one must not reach the next. The low bits stay
  // cleared, as rebuild left them and as text_width expects.
  p.font->draw_flags = saved & ~kLowFlags;
}

bool menu_t::run_choices(inputter::state_t& state) {
  if (!on_decided && !on_cancelled) {
    // Without a handler the choices are dropped, or they would pile up and reach a handler set
    // later.
    choices.clear();
    return false;
  }
  std::deque<choice_t> taken;
  // Swapped out first, so a choice raised by a callback goes into the emptied member and not into
  // the deque being walked.
  taken.swap(choices);
  for (const choice_t& choice : taken) {
    const choice_fn& callback = choice.decided ? on_decided : on_cancelled;
    if (!callback) continue;
    // Looked up at the time of the call: if an earlier callback cleared the rows, this one gets a
    // null cell and record.
    menu2::CMenu2Item* cell = choice.row >= 0 ? text_cell(choice.row) : nullptr;
    callback(state, cell, data_of(cell), choice.flag);
  }
  // True even when the queue was empty, so with a handler set, processing a queued input is enough
  // for input() to claim the state.
  return true;
}

void menu_t::input(inputter::state_t& state) {
  if (!state.accept_input) {
    // Input queued while the state is not accepted is dropped, not replayed later. Requests stay
    // and go on once input is accepted again.
    inputs.clear();
    choices.clear();
    return;
  }
  bool taken = false;
  if (!inputs.empty()) {
    taken |= run_choices(state);
    while (!inputs.empty()) {
      // Copied and removed before the filter or the action runs, so either may add to the queue.
      queued_input_t next = inputs.front();
      inputs.pop_front();
      if (user_filter) {
        int32_t code = next.code;
        bool flag1 = next.flag1;
        taken |= user_filter(state, *menu, code, flag1, next.flag2);
        if (code != 0) next.code = code;
        next.flag1 = flag1;
      }
      taken |= menu->DoAction(static_cast<menu2::Input_ID>(next.code), next.flag1, next.flag2);
      // Run after each action, so the callbacks see the menu before the next queued input moves
      // it.
      taken |= run_choices(state);
    }
  } else if (!requests.empty()) {
    // A request advances one step per call, and only while inputs is empty. With argument 4, the
    // first call sets pending_row to 4 and predraw places the cursor; the next call queues the
    // code, and the one after that performs it. Until predraw has reset pending_row the request
    // waits.
    request_t& request = requests.front();
    if (request.argument != INT_MIN) {
      pending_row = request.argument;
      request.argument = INT_MIN;
    } else if (pending_row == INT_MIN) {
      inputs.push_back({request.code, request.flag1, request.flag2});
      requests.pop_front();
    }
  }
  if (taken) state.accept_input = false;
}

}  // namespace plovik::widget::menu
