/*
 * Lets the player spread points from the party's pool over three stats of one valet and pay for
 * them with money. Steps change only `pending`; after each one refresh() works out the limits
 * again and rewrites the state, colour and numbers of the cells. Keys go through filter() and
 * decisions through on_decide, both of which put entries in a queue that input() works off. OK
 * asks for confirmation, and only apply() writes the points, the pool and the money.
 */
#include "camp/facilities/distribute_menu.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "app/app_globals.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/camp_services.h"
#include "camp/facilities/youkon_menus.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/screen_flash.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"
#include "widget/menu/menu.h"

namespace plovik::camp {
namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;

constexpr int32_t kRowHeight = 19;
constexpr int32_t kStatRows = 3;
constexpr int32_t kStatLabels[kStatRows] = {246, 247, 248};
constexpr int32_t kPlusText = 23;
constexpr int32_t kMinusText = 24;
constexpr int32_t kOkText = 73;
constexpr int32_t kCancelText = 57;
constexpr int32_t kConfirmText = 207;
constexpr int32_t kTooLittleMoney = 154;

constexpr uint32_t kFillerFlags = 0x20018;
constexpr uint32_t kLabelFlags = 24;
constexpr uint32_t kButtonFlags = 0x10000;
constexpr uint32_t kValueFlags = 0x20000;
constexpr uint32_t kNameHeaderFlags = 26;
constexpr uint32_t kTotalHeaderFlags = 0x2001A;

constexpr D3DCOLOR kPlusColour = 0xFF6AB5FFu;
constexpr D3DCOLOR kMinusColour = 0xFFFF796Au;
constexpr D3DCOLOR kGrey = 0xFF808080u;
constexpr D3DCOLOR kOkColour = 0xFFFFFF00u;
constexpr D3DCOLOR kHeaderColour = 0xFF00FFFFu;
constexpr D3DCOLOR kOutline = 0xFF000000u;
constexpr D3DCOLOR kValueColours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu};
// The single-precision value 0x41F00001 a cell of the grid is wide at scale 1.
constexpr double kCellWidth = 30.000002;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

std::string number_text(int32_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%d  ", value);
  return buffer;
}

std::string total_text(int32_t total, int32_t cap) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d / %d", total, cap);
  return buffer;
}

CMenu2Item button(uint32_t flags, std::string text, D3DCOLOR colour, int32_t kind, int32_t row) {
  // The state starts at -1. refresh() overwrites it on the step cells and the OK row, while the
  // Cancel row keeps it.
  return CMenu2Item(flags, std::move(text), colour, any::CAny(distribute_menu_t::datum_t{kind, row, -1}));
}

// The cell of a stat row's grid item in a column.
distribute_menu_t::datum_t* datum_of(CMenu2& grid, menu2::cell_t cell) {
  CMenu2Item* item = grid.GetItem(cell);
  return item ? item->value.get_if<distribute_menu_t::datum_t>() : nullptr;
}

bool is_button_row(int32_t row) { return row == distribute_menu_t::kOkRow || row == distribute_menu_t::kCancelRow; }

}  // namespace

// ---------------------------------------------------------------- cursor look

distribute_menu_t::CCursorAppearance::~CCursorAppearance() = default;

void distribute_menu_t::CCursorAppearance::Rebuild() {
  CStandardCursorAppearance::Rebuild();
  const int32_t column = last_cell[0];
  // Outside the two groups, or with a fixed frame, the corners stay as the base class set them.
  if (fixed_frame || column < 3 || column > kLastColumn) return;
  const float w = std::round(width);
  // Columns 3 to 5 act as one plus button and the later ones as one minus button, so the frame has
  // to stay put while the cursor moves inside a group.
  const int32_t centre = column <= 5 ? kPlusColumn : kMinusColumn;
  // Two cells wide around the group's middle column.
  const float left = std::round(static_cast<float>(centre - column) * w - w * 0.5f) - 0.5f;
  // The offsets are relative to the cursor's cell. With w at 30 and the cursor one column left of
  // the centre, left is 14.5 and right is 74.5, which makes 60, or two cells.
  const float right = std::round(static_cast<float>(centre - column) * w + w * 1.5f) - 0.5f;
  positions[0][0] = positions[3][0] = left;
  positions[1][0] = positions[2][0] = right;
}

void distribute_menu_t::CCursorAppearance::advance(double seconds) {
  if (cell[0] != last_cell[0] || cell[1] != last_cell[1]) {
    last_cell[0] = cell[0];
    last_cell[1] = cell[1];
    // Rebuild() reads last_cell, so that is updated first. A fixed frame doesn't depend on the
    // column and needs no rebuild.
    if (!fixed_frame) MarkDirty();
  }
  CStandardCursorAppearance::advance(seconds);
}

// ---------------------------------------------------------------- the rules

distribute_menu_t::limits_t distribute_menu_t::limits_of(int32_t valet, const std::array<int32_t, 4>& pending) {
  limits_t l;
  l.pool = data::get_ivalue(data::kPartyYoukon);
  // Stats are numbered 1 to 3 in `pending`; element 0 is left out of the sum.
  l.pending_total = pending[1] + pending[2] + pending[3];
  const bool known = data::find_valet(valet) != nullptr;
  // An unknown valet gets a total and a cap of 0, which leaves no room for a step.
  l.total = known ? data::get_valet_youkon(valet, data::kYoukonTotal) : 0;
  l.cap = known ? battle::config_int(163, 50) : 0;
  // A plus needs room for one more whole step under the cap and in the pool alike. With a step of
  // 5, a cap of 50, a total of 40 and 5 pending, the cap just allows it (40 + 5 + 5), and the pool
  // must hold at least 10. If both fall short, the pool is the reason given.
  if (l.cap >= l.total + l.pending_total + kStep && l.pool >= l.pending_total + kStep)
    l.plus = kUsable;
  else
    l.plus = l.pool < l.pending_total + kStep ? kPoolShort : kCapReached;
  for (int32_t r = 0; r < kStatRows; ++r) {
    const int32_t now = data::get_valet_youkon(valet, 1 + r);
    // Only pending points can be taken back, not those the valet already has. `now` merely picks
    // which refusal is reported.
    l.minus[r] = pending[1 + r] >= kStep ? kUsable : now < 1 ? kFewPendingNone : kFewPendingSome;
  }
  l.ok = l.pending_total >= 1 ? kUsable : kNothingPending;
  return l;
}

// Adds up the cost of bringing each stat to its current value plus its pending points, with
// `change` counted only for the stat numbered `stat`.
int32_t distribute_menu_t::pending_cost(int32_t valet, const std::array<int32_t, 4>& pending, int32_t stat,
                                        int32_t change) {
  // Summed in 64 bits and capped at INT32_MAX, so that a huge cost can't wrap round to a small or
  // negative one.
  int64_t sum = 0;
  for (int32_t i = 1; i <= kStatRows; ++i) {
    const int32_t more = pending[i] + (i == stat ? change : 0);
    sum += data::youkon_cost(valet, i, data::get_valet_youkon(valet, i) + more);
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// ---------------------------------------------------------------- the menu

distribute_menu_t::distribute_menu_t(const std::shared_ptr<distribute_menu_t>& self, system_t& owner,
                                     const chain_t& parent_chain, int32_t id)
    : menu_node_t(self, owner, parent_chain), valet(id) {
  inputter::node_t::order = 0;
  build();
}

distribute_menu_t::~distribute_menu_t() = default;

void distribute_menu_t::on_suicide(bool by_owner) {
  for (handles_t* shown : {&previews, &kept}) {
    // While the system lives, the handles go to its graveyard instead of being released here. The
    // lists are cleared either way, as moving leaves empty pointers behind.
    if (system_alive())
      for (auto& handle : *shown) system->graveyard.push_back(std::move(handle));
    shown->clear();
  }
  menu_node_t::on_suicide(by_owner);
}

void distribute_menu_t::attach(bool first) {
  if (first) {
    // Registered on the first attach only. The pointer made here shares ownership with `self` but
    // points at the inputter base.
    if (auto self = lock_self())
      system->inputters->add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
  }
  menu_node_t::attach(first);
}

void distribute_menu_t::build() {
  make_centred([this](widget_t& made) { customise(made); });
}

CMenu2* distribute_menu_t::grid() { return widget ? &widget->toolkit() : nullptr; }

const distribute_menu_t::datum_t* distribute_menu_t::datum_at(menu2::cell_t cell) {
  CMenu2* g = grid();
  // Negative cells are turned away before the grid is asked. Cells without a datum, such as the
  // labels, also give null.
  if (!g || cell.column < 0 || cell.row < 0) return nullptr;
  return datum_of(*g, cell);
}

void distribute_menu_t::customise(widget_t& made) {
  CMenu2& g = made.toolkit();
  g.SetColumnCount(kColumns);
  g.SetCellSize(0.0f, static_cast<float>(kRowHeight));
  CMenu2Item name(kNameHeaderFlags, battle::text(1, valet).to_std_string(), kHeaderColour);
  name.outline_color = kOutline;
  g.SetColumnHeader(0, std::move(name));
  cursor_look = std::make_shared<CCursorAppearance>();
  g.SetCursorAppearance(cursor_look);
  fill_rows(g);

  // Decisions and cancels are taken from the grid's own on_decide below, so the widget's callbacks
  // are cleared.
  made.on_decided = nullptr;
  made.on_cancelled = nullptr;
  g.on_cursor_moved = [this](CMenu2&, const menu2::cell_t& cell) { preview(datum_at(cell)); };
  g.on_decide = [this](CMenu2&, bool accepted, const menu2::cell_t* cell, bool flag) {
    if (!accepted) {
      // A cancel is queued as if the Cancel button had been decided, so input() has a single path
      // for both.
      queue.push_back({{kCancel, -1, kUsable}, flag});
      return;
    }
    const datum_t* datum = cell ? datum_at(*cell) : nullptr;
    if (datum)
      queue.push_back({*datum, flag});
    else
      play("se003");
  };
  made.user_filter = [this](inputter::state_t&, CMenu2& list, int32_t& code, bool& first, bool second) {
    const int32_t replaced = filter(list, code, first, second);
    // 0 from filter() means that the key stays as it is; anything else takes its place.
    if (replaced != 0) code = replaced;
    return false;
  };
  made.on_layout = [](CMenu2& list) {
    const double scale = SceneScale > 0 ? SceneScale : 1.0;
    // The cell is rounded before multiplying, so each column is a whole number of pixels: 30 at
    // scale 1, 45 at scale 1.5.
    const float width = static_cast<float>(kColumns) * static_cast<float>(std::round(kCellWidth * scale));
    // Without this test, each layout would mark the layout dirty again.
    if (list.GetSize().x != width) {
      list.SetSize(width, list.GetSize().y);
      list.dirty |= menu2::kDirtyLayout;
    }
  };
  // The rows must be filled by now, as refresh() uses the datums of the step cells without
  // checking for null.
  first_refresh = true;
  refresh(true);
}

void distribute_menu_t::fill_rows(CMenu2& g) {
  const CMenu2Item filler(kFillerFlags, std::string());
  // Each column gets its items from top to bottom: three stat rows, OK, Cancel. This order must
  // agree with kOkRow and kCancelRow.
  for (int32_t column = 0; column < kColumns; ++column) {
    widget::menu::SetListCursor(&g, column);
    for (int32_t r = 0; r < kStatRows; ++r) {
      switch (column) {
        case 1:
          g.AddItem(CMenu2Item(kLabelFlags, battle::text(0, kStatLabels[r]).to_std_string()));
          break;
        // The blank cells on both sides of the plus sign carry the same datum as the sign, so
        // deciding any of the three adds points.
        case 3:
        case 5:
          g.AddItem(button(kButtonFlags, {}, kPlusColour, kPlus, r));
          break;
        case kPlusColumn:
          g.AddItem(button(kButtonFlags, battle::text(0, kPlusText).to_std_string(), kPlusColour, kPlus, r));
          break;
        case kValueColumn: {
          // The number belongs to the minus group, so deciding it takes points back.
          CMenu2Item value = button(kValueFlags, number_text(0), kValueColours[0], kMinus, r);
          for (int i = 0; i < 3; ++i) value.colors[i] = kValueColours[i];
          g.AddItem(std::move(value));
          break;
        }
        case kMinusColumn:
          g.AddItem(
              button(kButtonFlags, battle::text(0, kMinusText).to_std_string(), kMinusColour, kMinus, r));
          break;
        case kLastColumn:
          g.AddItem(button(kButtonFlags, {}, kMinusColour, kMinus, r));
          break;
        default:
          g.AddItem(filler);
      }
    }
    // OK and Cancel fill their whole row, so they can be decided from any column, but only
    // kPlusColumn shows the text.
    for (const auto& [kind, text] : {std::pair{kOk, kOkText}, std::pair{kCancel, kCancelText}})
      g.AddItem(button(kButtonFlags, column == kPlusColumn ? battle::text(0, text).to_std_string() : std::string(),
                       CMenu2Item::kDefaultColor, kind, -1));
  }
  widget::menu::SetListCursor(&g, 0);
}

void distribute_menu_t::refresh(bool with_preview) {
  CMenu2* g = grid();
  if (!g) return;
  // The balloon page is fetched anew on each refresh, and the old handle is dropped first.
  kept.clear();
  if (system->balloon_viewer) {
    if (auto page = system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet)))
      kept.push_back(std::move(page));
  }
  // Limits are worked out afresh from the game data and `pending`, never carried over from the
  // last refresh.
  const limits_t l = limits_of(valet, pending);
  CMenu2Item* header = g->GetColumnHeader(kLastColumn);
  if (header) {
    *header = CMenu2Item(kTotalHeaderFlags, total_text(l.total + l.pending_total, l.cap), kHeaderColour);
    header->outline_color = kOutline;
  }
  for (int32_t r = 0; r < kStatRows; ++r) {
    for (int32_t column = 3; column <= 5; ++column) {
      CMenu2Item* item = g->GetItem({column, r});
      if (!item) continue;
      item->value.get_if<datum_t>()->state = l.plus;
      item->SetColor(l.plus == kUsable ? kPlusColour : kGrey);
      item->Touch();
    }
    for (int32_t column : {kMinusColumn, kLastColumn}) {
      CMenu2Item* item = g->GetItem({column, r});
      if (!item) continue;
      item->value.get_if<datum_t>()->state = l.minus[r];
      item->SetColor(l.minus[r] == kUsable ? kMinusColour : kGrey);
      item->Touch();
    }
    if (CMenu2Item* value = g->GetItem({kValueColumn, r})) {
      value->value.get_if<datum_t>()->state = l.minus[r];
      // Shows the value as it would be after OK: what the valet has plus what is pending.
      value->text = number_text(data::get_valet_youkon(valet, 1 + r) + pending[1 + r]);
      for (int i = 0; i < 3; ++i) value->colors[i] = kValueColours[i];
      value->Touch();
    }
  }
  // The state goes to the whole OK row, since each of its cells can be decided; only the cell with
  // the text needs a new colour.
  for (int32_t column = 0; column < kColumns; ++column)
    if (datum_t* ok = datum_of(*g, {column, kOkRow})) ok->state = l.ok;
  if (CMenu2Item* ok = g->GetItem({kPlusColumn, kOkRow})) {
    ok->SetColor(l.ok == kUsable ? kOkColour : kGrey);
    ok->Touch();
  }

  if (first_refresh) {
    first_refresh = false;
    if (widget) widget->first_refresh = false;
    // The first cursor goes to the plus of the top row if it is usable, otherwise to the first
    // usable minus, otherwise to Cancel.
    menu2::cell_t cursor{kLastColumn, kCancelRow};
    if (l.plus == kUsable) {
      cursor = {kPlusColumn, 0};
    } else {
      for (int32_t r = 0; r < kStatRows; ++r)
        if (l.minus[r] == kUsable) {
          cursor = {kMinusColumn, r};
          break;
        }
    }
    g->SetCursor(cursor, true);
    if (widget) {
      if (AppSettings.CursorAutoMove)
        reset_input_state(*widget);
      else
        widget->inputs.clear();
    }
  }
  if (with_preview) preview(datum_at(g->GetCursor()));
}

void distribute_menu_t::preview(const datum_t* datum) {
  // Old previews go even when the new cell has no datum, so moving onto a label leaves none
  // behind.
  previews.clear();
  if (!datum) return;
  int32_t stat = 0;
  std::array<int32_t, 4> values{};
  int32_t cost = 0;
  int32_t change = 0;
  int32_t help = 0;
  if (datum->kind == kMinus || datum->kind == kPlus) {
    stat = 1 + datum->row;
    values = pending;
    // A step that would be refused is previewed with a change of 0, which shows the pending state
    // as it is.
    if (datum->state == kUsable) change = datum->kind == kPlus ? kStep : -kStep;
    values[static_cast<size_t>(stat)] += change;
    // Takes `pending` and not `values`, which already includes the change and would count it
    // twice. With 10 pending and a step of 5, both describe 15.
    cost = pending_cost(valet, pending, stat, change);
  } else if (datum->kind == kOk) {
    // 4 is one past the last stat and stands for OK, where no single stat is being changed.
    stat = 4;
    values = pending;
    cost = pending_cost(valet, pending);
  } else {
    help = kCancelText;
  }

  const auto keep = [this](std::shared_ptr<void> handle) {
    if (handle) previews.push_back(std::move(handle));
  };
  base_viewer_t* viewer = system->money_viewer.get();
  // The viewer may be either kind, both or neither, so each cast is tested on its own. On Cancel
  // the cost and values are 0, so no change is previewed.
  if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(viewer)) keep(money->preview(-cost));
  if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(viewer))
    keep(youkon->preview_youkon(-(values[1] + values[2] + values[3])));
  if (system->balloon_viewer) {
    if (help != 0)
      keep(system->balloon_viewer->help(help));
    else
      keep(system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet), values.data(), stat, change,
                                         false));
  }
  if (stat != 0) keep(show_youkon_table(*system, valet, stat, values.data(), change));

  // Kinds numbered above kPlus get the fixed frame, so the order of the kinds matters here.
  const bool fixed = datum->kind > kPlus;
  // The look is restarted only when the frame kind changes, not on every cursor move.
  if (cursor_look && cursor_look->fixed_frame != fixed) {
    cursor_look->fixed_frame = fixed;
    cursor_look->MarkDirty();
    cursor_look->Restart();
    if (CMenu2* g = grid()) g->dirty |= menu2::kDirtyCursor;
  }
}

// ---------------------------------------------------------------- input

void distribute_menu_t::align_column(CMenu2& g) {
  const menu2::cell_t cursor = g.GetCursor();
  // Puts the cursor on the middle cell of its group, so that entering the stat rows from a button
  // row lands on a sign.
  g.SetCursor({cursor.column > 5 ? kMinusColumn : kPlusColumn, cursor.row}, true);
}

int32_t distribute_menu_t::decide_cell(CMenu2& g, int32_t id, bool first, bool second) {
  const datum_t* datum = datum_at(g.GetCursor());
  // On a cell without a datum, the decide key passes through unchanged and other keys become a
  // decide.
  if (!datum) return id == menu2::INPUT_DECIDE ? 0 : static_cast<int32_t>(menu2::INPUT_DECIDE);
  // The flag is false only when `first` is set and `second` is not; input() takes such an entry
  // for the repeat of a held key. The -1 returned replaces the key, which is now in the queue.
  queue.push_back({*datum, second || !first});
  return -1;
}

void distribute_menu_t::step(int32_t row, int32_t sign, bool with_preview) {
  // Nothing is checked here: the callers test for kUsable first, which keeps the pool, the cap and
  // the pending points within bounds.
  pending[static_cast<size_t>(1 + row)] += sign * kStep;
  refresh(with_preview);
}

int32_t distribute_menu_t::repeat_step(CMenu2& g, int32_t sign) {
  const int32_t row = g.GetCursor().row;
  const int32_t column = sign > 0 ? kPlusColumn : kMinusColumn;
  // The datum is read again on each pass because refresh() inside step() rewrites its state. With
  // a step of 5, room under the cap and 12 free points, it stops after two steps. The preview
  // waits until the end.
  for (const datum_t* d = datum_at({column, row}); d && d->state == kUsable; d = datum_at({column, row}))
    step(row, sign, false);
  preview(datum_at(g.GetCursor()));
  play("se004");
  // The cursor is put on the inner edge of the group, and the returned key then moves it on from
  // there.
  g.SetCursor({sign > 0 ? 5 : kValueColumn, row}, true);
  return sign > 0 ? menu2::INPUT_LEFT : menu2::INPUT_RIGHT;
}

// Returns 0 to keep a key, or the code that replaces it. Left means plus and right means minus on
// the stat rows.
int32_t distribute_menu_t::filter(CMenu2& g, int32_t id, bool first, bool second) {
  const menu2::cell_t cursor = g.GetCursor();
  const bool buttons = is_button_row(cursor.row);
  switch (id) {
    case menu2::INPUT_UP:
      if (cursor.row == kOkRow) align_column(g);
      return 0;
    case menu2::INPUT_DOWN:
      // Going down from Cancel matters only when the list wraps, as the cursor then enters the
      // stat rows from the top.
      if (!first && g.options().wrap_vertical && cursor.row == kCancelRow) align_column(g);
      return 0;
    case menu2::INPUT_LEFT:
      if (buttons) return -1;
      // Inside the plus group, left adds points. From elsewhere it only brings the cursor to that
      // group; right does the same for the minus group.
      if (cursor.column >= 3 && cursor.column <= 5) return decide_cell(g, id, first, second);
      g.SetCursor({5, cursor.row}, true);
      return menu2::INPUT_LEFT;
    case menu2::INPUT_RIGHT:
      if (buttons) return -1;
      if (cursor.column >= kValueColumn) return decide_cell(g, id, first, second);
      g.SetCursor({kValueColumn, cursor.row}, true);
      return menu2::INPUT_RIGHT;
    case menu2::INPUT_PAGE_UP:
    case menu2::INPUT_PAGE_LEFT:
      align_column(g);
      return menu2::INPUT_HOME;
    case menu2::INPUT_PAGE_DOWN:
    case menu2::INPUT_PAGE_RIGHT:
      return menu2::INPUT_END;
    case menu2::INPUT_HOME:
    case menu2::INPUT_FIRST_COLUMN:
      if (buttons || first) return -1;
      return repeat_step(g, 1);
    case menu2::INPUT_END:
    case menu2::INPUT_LAST_COLUMN:
      if (buttons || first) return -1;
      return repeat_step(g, -1);
    case menu2::INPUT_DECIDE:
      if (buttons) return 0;
      return decide_cell(g, id, first, second);
    case menu2::INPUT_WHEEL_UP:
    case menu2::INPUT_WHEEL_DOWN: {
      const bool up = id == menu2::INPUT_WHEEL_UP;
      // The wheel works on the cursor's row whatever its column, steps at once without the queue,
      // and says nothing when refused.
      if (cursor.row >= 0 && cursor.row < kStatRows) {
        const datum_t* d = datum_at({up ? kPlusColumn : kMinusColumn, cursor.row});
        if (d && d->state == kUsable) {
          step(cursor.row, up ? 1 : -1, true);
          play("se004");
        }
      }
      return -1;
    }
    default:
      return 0;
  }
}

void distribute_menu_t::input(inputter::state_t& state) {
  if (!state.accept_input || queue.empty()) return;
  int32_t reason = 0;
  bool met_button = false;
  bool met_held_step = false;
  while (!queue.empty()) {
    const entry_t entry = queue.front();
    queue.pop_front();
    const datum_t& d = entry.datum;
    if (d.state != kUsable) {
      // Only the first refusal's reason is kept. Refused entries are passed over, so a usable one
      // behind them is still carried out.
      if (reason == 0) reason = d.state;
      if (d.kind == kOk || d.kind == kCancel)
        met_button = true;
      else if (!entry.flag)
        met_held_step = true;
      continue;
    }
    switch (d.kind) {
      case kMinus:
      case kPlus:
        step(d.row, d.kind == kPlus ? 1 : -1, true);
        play("se004");
        break;
      case kOk: {
        const int32_t money = data::get_ivalue(data::kMoney);
        const int32_t cost = pending_cost(valet, pending);
        // Money isn't part of the limits, so it is checked only here, when OK is decided.
        if (money < cost) {
          play("se003");
          Interface::open_notice_text(system, 0, kTooLittleMoney);
          break;
        }
        // The confirmation holds the menu weakly: if the menu has gone by the time of the answer,
        // nothing is applied. Cost and money are captured as they were checked.
        std::weak_ptr<camp::node_t> weak = lock_self();
        confirm_valet_action(
            kConfirmText, valet,
            [weak, cost, money] {
              if (auto self = std::static_pointer_cast<distribute_menu_t>(weak.lock())) self->apply(cost, money);
            },
            true, *this);
        break;
      }
      case kCancel:
        cancel(state, entry.flag);
        break;
      default:
        continue;
    }
    // One action per call. The entries left carry states copied before this action, which may no
    // longer hold, so they are dropped.
    queue.clear();
    state.accept_input = false;
    return;
  }
  // Only refusals: a held key's repeats on the steps are refused silently.
  if (met_button || !met_held_step) {
    play("se003");
    if (reason != 0) Interface::open_notice_text(system, 0, notice_of(reason));
  }
}

void distribute_menu_t::apply(int32_t cost, int32_t money) {
  flash_screen(*system);
  play("se087");
  int32_t total = 0;
  for (int32_t i = 1; i <= kStatRows; ++i) {
    const int32_t points = pending[static_cast<size_t>(i)];
    total += points;
    if (points == 0) continue;
    data::find_valet_for_write(valet);
    data::add_valet_youkon(valet, i, points);
  }
  // The pool pays only now; until here the pending points were merely held against it in
  // limits_of().
  if (total != 0) data::clamp_youkon(data::get_ivalue(data::kPartyYoukon) - total);
  // Counts from the money read when OK was decided: 1000 less a cost of 300 leaves 700. Anything
  // below 1 becomes 0.
  int32_t left = money - cost;
  if (left < 1) left = 0;
  if (left != data::get_ivalue(data::kMoney)) data::set_ivalue(data::kMoney, left);
  // The points are now part of the valet's own values, so leaving them pending would count them
  // twice.
  pending = {};
  // Comes last, after the points, the pool and the money have been written.
  push_script_data();
}

}  // namespace plovik::camp
