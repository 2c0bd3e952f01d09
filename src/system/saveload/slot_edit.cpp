/*
 * Copies, moves and deletes save slots inside the save and load menus, by deciding cells, by the
 * Delete key or by dragging. The mode says what a decided slot means: a source mode marks the slot
 * and passes to its target mode, while the target and delete modes carry the operation out, some
 * after a question whose answer arrives later. Changing mode normally clears the marks and
 * rebuilds the pages, so marks are set afterwards. Dragging is polled each frame, and a drop on a
 * cell or the bin ends in the same act_on_slot as a decided cell.
 */
#include "system/saveload/slot_edit.h"

#include <cmath>
#include <cstdio>

#include "core/core_host.h"
#include "framework/input/di_application.h"
#include "menu2/widgets.h"
#include "platform/dinput/dinput_keys.h"
#include "plib/module_info.h"
#include "system/save/save_slots.h"
#include "system/save/slot_operations.h"
#include "system/saveload/save_load_menu2.h"
#include "system/sysmenu/messagebox.h"

namespace {

// Slots run down a column first: five rows to a column, so two columns fill a page.
constexpr int32_t kSlotsPerPage = 10, kRows = 5;
constexpr D3DCOLOR kLit = 0xFF7FF4FFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// DirectInput sets the high bit of a key's byte while the key is down. With no input application
// the key counts as up.
bool key_down(uint8_t code) { return g_DIApplication && (g_DIApplication->keys[code] & 0x80) != 0; }
bool left_button() { return g_DIApplication && (g_DIApplication->mouse.buttons[0] & 0x80) != 0; }

void set_cursor_kind(int32_t kind) {
  const auto& set = plovik::core::host().set_cursor_kind;
  if (set) set(kind, false);
}

// The pointer in back-buffer pixels, as the toolkit reads it.
POINT pointer_position() {
  const auto& read = plovik::core::host().cursor_client_position;
  float x = 0.0f, y = 0.0f;
  // When the host has no reader or the read fails, the toolkit's last known mouse position is used
  // instead.
  if (read && read(x, y)) return {static_cast<LONG>(x), static_cast<LONG>(y)};
  const menu2::CWidgets& root = menu2::GetRootWidgets();
  return {root.last_mouse_x, root.last_mouse_y};
}

// The left and top edges are inside, the right and bottom edges are not, so a point on the border
// of two adjoining areas belongs to one of them only.
bool inside(float left, float top, float right, float bottom, POINT p) {
  return static_cast<float>(p.x) >= left && static_cast<float>(p.x) < right &&
         static_cast<float>(p.y) >= top && static_cast<float>(p.y) < bottom;
}
bool inside(const menu2::SRectF& r, POINT p) { return inside(r.left, r.top, r.right, r.bottom, p); }
bool inside(const save_load_rect_t& r, POINT p) {
  return inside(r.left, r.top, r.left + r.width, r.top + r.height, p);
}

std::string title_of(int32_t slot) {
  return IsSlot(slot) ? std::string(FieldText(save_slot_table()[static_cast<size_t>(slot)].header.title))
                      : std::string();
}

}  // namespace

const std::string& SlotEditPrompt(int32_t mode) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  switch (mode) {
    case kEditCopySource:
      return SystemText("コピーするデータを選んでください");
    case kEditMoveSource:
      return SystemText("移動するデータを選んでください");
    case kEditDelete:
      return SystemText("削除するデータを選んでください");
    case kEditCopyTarget:
      return SystemText("コピー先を選んでください");
    case kEditMoveTarget:
      return SystemText("移動先を選んでください");
    default:
      return none;
  }
}

// Source and target modes of one operation give the same id, so its button stays lit through both
// steps.
int32_t SlotEditOperation(int32_t mode) {
  switch (mode) {
    case kEditCopySource:
    case kEditCopyTarget:
      return kCopyOperation;
    case kEditMoveSource:
    case kEditMoveTarget:
      return kMoveOperation;
    case kEditDelete:
      return kDeleteOperation;
    default:
      return 0;
  }
}

// Automatic slots can be copied from but not moved or deleted. A target may be empty, so `used` is
// not looked at for it.
bool SlotEditOffers(int32_t mode, int32_t slot, bool used) {
  switch (mode) {
    case kEditCopySource:
      return used && (IsNormalSlot(slot) || IsAutoSlot(slot));
    case kEditMoveSource:
    case kEditDelete:
      return used && IsNormalSlot(slot);
    case kEditCopyTarget:
    case kEditMoveTarget:
      return IsNormalSlot(slot);
    default:
      return false;
  }
}

// A target mode maps back to its source mode, since the chosen source is lost when another
// operation interrupts it.
int32_t SlotEditReturnMode(int32_t mode) {
  switch (mode) {
    case kEditCopySource:
    case kEditCopyTarget:
      return kEditCopySource;
    case kEditMoveSource:
    case kEditMoveTarget:
      return kEditMoveSource;
    case kEditDelete:
      return kEditDelete;
    default:
      return kEditNone;
  }
}

std::string DeleteQuestion(int32_t slot, const std::string& title) {
  char text[512];
  // Slots count from 0 but are shown from 1 with three digits: slot 4 reads "005". The buffer size
  // bounds the text, so an overlong title is cut.
  std::snprintf(text, sizeof text, SystemText("%03d『%s』を\r\n削除します。よろしいですか？").c_str(),
                slot + 1, title.c_str());
  return text;
}

std::string OverwriteCopyQuestion(int32_t source, const std::string& source_title, int32_t target,
                                  const std::string& target_title) {
  char text[768];
  std::snprintf(text, sizeof text,
                SystemText("%03d『%s』を\r\n%03d『%s』に\r\n上書きコピーします。よろしいですか？").c_str(),
                source + 1, source_title.c_str(), target + 1, target_title.c_str());
  return text;
}

bool save_load_menu2_t::cell_enabled(int32_t slot, const SaveSlotHeader& header, bool valid) const {
  // Outside an operation the menu's own accept() decides; during one, the save and load menus
  // offer the same cells.
  if (mode_ == kEditNone) return accept(slot, header);
  return slot <= kInterruptSlot && SlotEditOffers(mode_, slot, valid);
}

void save_load_menu2_t::highlight_operation() {
  if (!operations_) return;
  const int32_t lit = SlotEditOperation(mode_);
  for (int32_t row = 0; row < 3; ++row)
    if (menu2::CMenu2Item* item = operations_->GetItem({0, row})) {
      // The items' values are compared as operation ids here, and on_operation_decided takes the
      // same values as modes.
      const bool on = item->value.int64_value() == lit;
      item->SetColor(on ? kLit : kWhite);
      item->outline_color = on ? 0xFF000000u : 0u;
    }
}

void save_load_menu2_t::rebuild_pages() {
  menu2::CWidgets& root = menu2::GetRootWidgets();
  const int32_t page = current_page_;
  menu2::CMenu2* grid = page_grid(page);
  const menu2::cell_t kept = grid ? grid->GetCursor() : menu2::cell_t{0, 0};
  menu2::CMenu2* front = nullptr;
  // Noted before the grids go. If neither the tabs nor one of the bars is in front, the focus goes
  // to the new grid.
  for (menu2::CMenu2* part : {menu().get(), bar_.get(), operations_.get()})
    if (part && root.IsFront(part)) front = part;
  for (auto& g : grids_) g.reset();
  // select_page does nothing for the page already current, so the current page is forgotten first
  // to have its grid made again.
  current_page_ = -1;
  select_page(page);
  grid = page_grid(page);
  if (!grid) return;
  grid->SetCursorCell(kept.column, kept.row);
  focus(front ? front : grid, false);
}

// The mode is set before the pages are rebuilt because cell_enabled depends on it. All three marks
// are cleared, so a caller that needs one sets it after this returns.
void save_load_menu2_t::return_to(int32_t mode, bool rebuild) {
  mode_ = mode;
  red_mark = source_mark = load_mark = -1;
  prompt_ = mode == kEditNone ? title_text() : SlotEditPrompt(mode);
  highlight_operation();
  // Needed when slot contents may have changed; a mere change of mode keeps the cell records.
  if (rebuild) clear_cells();
  rebuild_pages();
}

bool save_load_menu2_t::set_mode(int32_t mode, bool rebuild, int32_t source) {
  // A call with the current mode, no rebuild and no source would only build the same page again.
  if (mode == mode_ && !rebuild && source == -1) return false;
  return_to(mode, rebuild);
  // Must follow return_to, which has just cleared it.
  source_mark = source;
  return true;
}

void save_load_menu2_t::ask(const std::string& text, std::function<void(int)> answer) {
  const auto& hook = save_load_services().ask;
  // A hook takes the question over completely; the message box is opened only without one.
  if (hook) return hook(text, system_menu(), std::move(answer));
  open_messagebox(system_menu(), text, GetProductDescription(), kQuietYesNo, std::move(answer));
}

void save_load_menu2_t::act_on_slot(int32_t slot, int32_t return_mode) {
  // Deciding cells is refused during a drag; end_drag clears drag_.slot before it calls here for
  // the drop.
  if (drag_.slot >= 0) return play("se003");
  // The answers run after the box has gone; the menu may have gone too.
  const auto self = [weak = std::weak_ptr<toplevel_menu_t>(weak_from_this())] {
    // Gives null once the menu is gone, and the answers then do nothing.
    return std::static_pointer_cast<save_load_menu2_t>(weak.lock());
  };
  SaveSlotHeader header;
  const bool used = read_header(slot, header);
  switch (mode_) {
    case kEditCopySource:
    case kEditMoveSource:
      set_mode(mode_ == kEditCopySource ? kEditCopyTarget : kEditMoveTarget, false, slot);
      source_mark = slot;
      return play("se001");
    case kEditDelete:
      if (!used) return play("se003");
      red_mark = slot;
      return ask(DeleteQuestion(slot, title_of(slot)), [self, slot, return_mode](int answer) {
        if (const auto menu = self()) menu->delete_answer(slot, return_mode, answer);
      });
    case kEditCopyTarget:
    case kEditMoveTarget: {
      const bool copy = mode_ == kEditCopyTarget;
      // Kept in a local because return_to clears source_mark, and a question's answer needs the
      // source later.
      const int32_t source = source_mark;
      SaveSlotHeader source_header;
      if (!read_header(source, source_header)) return play("se003");
      if (!IsNormalSlot(slot)) {
        // A target that is not a normal slot ends the operation altogether, whatever return_mode
        // says.
        return_to(kEditNone, !copy);
        return play("se003");
      }
      // Choosing the source itself, as when a dragged cell is dropped where it came from, ends the
      // operation without touching the slots.
      if (slot == source) {
        return_to(kEditNone, true);
        return play("se001");
      }
      // A move goes ahead without a question, even onto a used slot.
      if (!copy) return move(slot, source, return_mode);
      // Nothing is overwritten in an empty slot, so the copy goes on as if the answer had been
      // yes.
      if (!used) return copy_answer(slot, source, return_mode, kAnswerYes);
      red_mark = slot;
      return ask(OverwriteCopyQuestion(source, title_of(source), slot, title_of(slot)),
                 [self, slot, source, return_mode](int answer) {
                   if (const auto menu = self()) menu->copy_answer(slot, source, return_mode, answer);
                 });
    }
    default:
      return play("se003");
  }
}

void save_load_menu2_t::delete_answer(int32_t slot, int32_t return_mode, int answer) {
  if (answer == kAnswerYes) {
    const bool deleted = DeleteSaveSlot(slot);
    // With no return mode the menu stays in delete mode, ready for the next slot. Otherwise it
    // goes back to where the Delete key or the drag began.
    return_to(return_mode < 0 ? kEditDelete : return_mode, true);
    return play(deleted ? "se001" : "se003");
  }
  // After a refusal the mode is put back only if the Delete key or a drag had changed it; a plain
  // decide stays in delete mode and just loses its red mark.
  if (return_mode >= 0) return_to(return_mode, true);
  red_mark = -1;
  play("se002");
}

void save_load_menu2_t::copy_answer(int32_t target, int32_t source, int32_t return_mode, int answer) {
  if (answer != kAnswerYes) {
    if (return_mode >= 0) return_to(return_mode, true);
    red_mark = -1;
    return play("se002");
  }
  if (CopySaveSlot(target, source)) {
    return_to(return_mode < 0 ? kEditCopySource : return_mode, true);
    return play("se001");
  }
  // After a failed copy, a drag returns to the mode it began in, while a plain decide stays at
  // choosing a target.
  if (return_mode >= 0) {
    return_to(return_mode, true);
  } else {
    return_to(kEditCopyTarget, true);
    // Set again because return_to cleared it, and the next target chosen still needs its source.
    source_mark = source;
  }
  play("se003");
}

void save_load_menu2_t::move(int32_t target, int32_t source, int32_t return_mode) {
  // Both slots are handed over together; the outcomes below follow the same pattern as in
  // copy_answer.
  if (SwapSaveSlots(target, source)) {
    return_to(return_mode < 0 ? kEditMoveSource : return_mode, true);
    return play("se001");
  }
  if (return_mode >= 0) {
    return_to(return_mode, true);
  } else {
    return_to(kEditMoveTarget, true);
    source_mark = source;
  }
  play("se003");
}

void save_load_menu2_t::on_operation_decided(bool decided, const menu2::cell_t* c) {
  if (drag_.slot >= 0) return;  // the bar is inactive while a cell is dragged
  if (!decided) return cancel();
  const menu2::CMenu2Item* item = c ? operations_->GetItem(*c) : nullptr;
  if (!item) return play("se003");
  const auto operation = static_cast<int32_t>(item->value.int64_value());
  // Deciding the operation whose mode is already active switches it off.
  set_mode(operation == mode_ ? kEditNone : operation, false, -1);
  play("se001");
}

// Goes back one step at a time: from target to source, from source or delete to no operation, and
// from there act(-1) closes the menu.
void save_load_menu2_t::cancel() {
  if (drag_.slot >= 0) return play("se003");
  play("se002");
  switch (mode_) {
    case kEditCopySource:
    case kEditMoveSource:
    case kEditDelete:
      return return_to(kEditNone, false);
    case kEditCopyTarget:
      set_mode(kEditCopySource, false, -1);
      return;
    case kEditMoveTarget:
      set_mode(kEditMoveSource, false, -1);
      return;
    default:
      act(-1);
  }
}

void save_load_menu2_t::on_delete_key() {
  menu2::CMenu2* grid = page_grid(current_page_);
  // The key works only while the page grid is in front, so it does nothing to a slot when the tabs
  // or a bar have the focus.
  if (drag_.slot >= 0 || !grid || !menu2::GetRootWidgets().IsFront(grid)) return play("se003");
  const menu2::cell_t at = grid->GetCursor();
  // For example page 2, column 1, row 3 gives 2 * 10 + 1 * 5 + 3 = slot 28.
  const int32_t slot = current_page_ * kSlotsPerPage + at.column * kRows + at.row;
  SaveSlotHeader header;
  if (!read_header(slot, header) || !SlotEditOffers(kEditDelete, slot, true)) return play("se003");
  // Must be read before mode_ is overwritten below.
  const int32_t return_mode = SlotEditReturnMode(mode_);
  // Set directly rather than through set_mode, so the pages are not rebuilt before the question;
  // the answer does that.
  mode_ = kEditDelete;
  source_mark = -1;
  prompt_.clear();
  highlight_operation();
  act_on_slot(slot, return_mode);
}

// Has three cases: button held with a slot in drag, button held with no drag yet, and button up,
// which ends a drag and allows the next one.
void save_load_menu2_t::drag_frame() {
  const POINT pointer = pointer_position();
  menu2::CMenu2* grid = page_grid(current_page_);
  const bool held = left_button();

  if (held && drag_.slot >= 0) {
    // Worked out afresh each frame: Ctrl turns a move into a copy and Shift a copy into a move,
    // and letting the key go brings the default back.
    int32_t effective = drag_.default_mode;
    if (drag_.default_mode == kEditMoveTarget && (key_down(DIK_LCONTROL) || key_down(DIK_RCONTROL)))
      effective = kEditCopyTarget;
    else if (drag_.default_mode == kEditCopyTarget && (key_down(DIK_LSHIFT) || key_down(DIK_RSHIFT)))
      effective = kEditMoveTarget;
    // Only a real change gets through, since set_mode rebuilds the pages.
    if (effective != mode_) {
      set_mode(effective, false, drag_.slot);
      source_mark = drag_.slot;
    }
    // Resting on another page's tab shows that page, so a slot can be dropped there.
    const menu2::cell_t tab = menu()->HitTest(pointer, false);
    if (tab.column >= 0 && tab.column != current_page_) {
      const menu2::cell_t kept = grid ? grid->GetCursor() : menu2::cell_t{0, 0};
      select_page(tab.column);
      if (menu2::CMenu2* shown = page_grid(current_page_)) {
        shown->SetCursorCell(kept.column, kept.row);
        focus(shown, false);
      }
    }
    if (bin_image_) {
      // The bin takes normal slots only; over it with another slot, the cursor does not change.
      if (IsNormalSlot(drag_.slot) && inside(layout_.bin, pointer)) {
        drag_.over_bin = true;
        set_cursor_kind(2);
        return;
      }
      // Puts the cursor back once, on the frame the pointer leaves the bin.
      if (drag_.over_bin) {
        drag_.over_bin = false;
        set_cursor_kind(1);
      }
    }
    return;
  }

  if (held) {
    if (drag_.blocked || !grid) return;
    const menu2::CMenu2::SPressRecord* press = grid->GetPressRecord();
    if (!press || !press->on_cell) return;
    // The first frame of a press only records where it began; the distance is measured from there
    // on later frames.
    if (!drag_.armed) {
      drag_.armed = true;
      drag_.press = pointer;
      drag_.pressed = press->cell;
      return;
    }
    const double dx = pointer.x - drag_.press.x, dy = pointer.y - drag_.press.y;
    // Straight-line distance: 3 across and 4 down count as 5. A small tremor during a click
    // therefore starts no drag.
    if (std::sqrt(dx * dx + dy * dy) < kDragStartDistance) return;
    // Set before the checks below, so each press gets one try: if a check fails, no drag starts
    // until the button is released.
    drag_.blocked = true;
    if (!(press->cell == drag_.pressed)) return;
    const menu2::SRectF area = grid->GetGeometry().view_rect;
    if (!inside(area, pointer)) return;
    const menu2::cell_t hit = grid->HitTest(pointer, false);
    const menu2::CMenu2Item* item = hit.column >= 0 ? grid->GetItem(hit) : nullptr;
    if (!item) return;
    const auto slot = static_cast<int32_t>(item->value.int64_value());
    const auto found = cells_.find(slot);
    // The slot needs a valid cell record, which also supplies the grab offset below. The interrupt
    // slot cannot be dragged.
    if (found == cells_.end() || !found->second.valid || slot == kInterruptSlot) return;
    switch (mode_) {
      case kEditNone:
        // With no operation active, a normal slot is moved by default and an automatic one is
        // copied.
        drag_.default_mode = IsNormalSlot(slot) ? kEditMoveTarget : kEditCopyTarget;
        drag_.return_mode = kEditNone;
        break;
      case kEditCopySource:
      case kEditCopyTarget:
        drag_.default_mode = kEditCopyTarget;
        drag_.return_mode = kEditCopySource;
        break;
      default:
        drag_.default_mode = kEditMoveTarget;
        drag_.return_mode = mode_ == kEditDelete ? kEditDelete : kEditMoveSource;
        break;
    }
    // Keeps the cell under the pointer where it was gripped: drawn at 100 and pressed at 130 gives
    // -30, so a pointer at 200 draws it at 170.
    drag_.grab_x = found->second.drawn_left - static_cast<float>(drag_.press.x);
    drag_.grab_y = found->second.drawn_top - static_cast<float>(drag_.press.y);
    drag_.slot = slot;
    // The grid's own press ends on the next pointer move (its mouse filter).
    drag_.drop_press = true;
    // No rebuild of the cell records is asked for, so the dragged slot's record stays available to
    // the overlay.
    set_mode(drag_.default_mode, false, slot);
    source_mark = slot;
    return;
  }

  drag_.blocked = false;
  drag_.armed = false;
  if (drag_.slot >= 0) end_drag(pointer);
}

void save_load_menu2_t::end_drag(POINT pointer) {
  const int32_t slot = drag_.slot;
  const int32_t return_mode = drag_.return_mode;
  // Cleared first, because act_on_slot refuses to work while a slot is being dragged.
  drag_.slot = -1;
  if (drag_.over_bin) {
    drag_.over_bin = false;
    set_cursor_kind(1);
  }
  menu2::CMenu2* grid = page_grid(current_page_);
  if (grid && inside(grid->GetGeometry().view_rect, pointer)) {
    const menu2::cell_t hit = grid->HitTest(pointer, false);
    const menu2::CMenu2Item* item = hit.column >= 0 ? grid->GetItem(hit) : nullptr;
    if (item && cells_.count(static_cast<int32_t>(item->value.int64_value()))) {
      // act_on_slot takes the source from this mark; the mode is still the target mode that the
      // drag set.
      source_mark = slot;
      return act_on_slot(static_cast<int32_t>(item->value.int64_value()), return_mode);
    }
  }
  const bool on_bin = bin_image_ && inside(layout_.bin, pointer);
  if (on_bin && IsNormalSlot(slot)) {
    // Prepares the delete as on_delete_key does, and the drag's return mode says where to go after
    // the answer.
    mode_ = kEditDelete;
    prompt_.clear();
    highlight_operation();
    return act_on_slot(slot, return_mode);
  }
  // A drop on nothing counts as a cancel, while a slot the bin does not take gets the refusal
  // sound. Either way the earlier mode comes back.
  play(on_bin ? "se003" : "se002");
  return_to(return_mode, false);
}

void save_load_menu2_t::draw_drag_overlay(const menu2::CMenu2& drawn) {
  // The drawing flag stops the overlay from starting again while it is drawing its own cell.
  if (drag_.slot < 0 || drag_.drawing) return;
  menu2::CWidgets& root = menu2::GetRootWidgets();
  // Only the top widget's drawing carries the overlay.
  if (root.top_widget != &drawn) return;
  const auto found = cells_.find(drag_.slot);
  if (found == cells_.end()) return;
  // A temporary item stands in for the grid's own, and needs to live only through the draw_cell
  // call.
  menu2::CMenu2Item item(0, found->second.lines[kLineTitle].text, kWhite, drag_.slot);
  menu2::CMenu2Item::SDrawParam p{};
  p.item = &item;
  const POINT pointer = pointer_position();
  p.x = static_cast<float>(pointer.x) + drag_.grab_x;
  p.y = static_cast<float>(pointer.y) + drag_.grab_y;
  p.width = layout_.cell_width;
  p.height = layout_.cell_height;
  // The record keeps where the cell itself was drawn.
  const save_load_cell_t kept = found->second;
  drag_.drawing = true;
  draw_cell(drawn, p);
  drag_.drawing = false;
  save_load_cell_t& c = found->second;
  // drag_frame computes the grab offset from these fields, so the overlay's position left here
  // would shift the start of a later drag.
  c.drawn_left = kept.drawn_left;
  c.drawn_top = kept.drawn_top;
  c.drawn_width = kept.drawn_width;
  c.drawn_height = kept.drawn_height;
}
