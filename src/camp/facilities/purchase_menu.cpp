/*
 * Runs the purchase of steps for one valet, from the list row to the report. open_purchase_submenu
 * opens the submenu, whose build records in the shared purchase_state_t whether steps were listed;
 * the list then reads that state to choose its sound and displays. A derived menu supplies the
 * step count, the displays and the buying itself. decide ties them together: snapshot, buy, script
 * data, flash, report, close. The snapshot has to precede the purchase, since the report needs the
 * valet as it was before.
 */
#include "camp/facilities/purchase_menu.h"

#include <algorithm>
#include <cmath>

#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_services.h"
#include "camp/valets/valet_report.h"
#include "camp/viewers/screen_flash.h"
#include "data/battle/btText.h"
#include "data/valet.h"
#include "framework/sound/play_sound_effect.h"
#include "widget/menu/menu.h"

namespace plovik::camp {
namespace {

constexpr uint32_t kPartyColour = 0xFFFFA060u;
constexpr uint32_t kDimPartyColour = 0xFF73533Eu;
constexpr uint32_t kMessageRowFlags = 2;
constexpr double kScreenWidth = 1280.0;
// The report opens this long before the flash has gone.
constexpr double kReportDelay = -0.075;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

}  // namespace

string_t purchase_plugin_t::title() { return battle::text(0, title_id); }
string_t purchase_plugin_t::caption() { return battle::text(0, caption_id); }

// Centres the window and shifts it 50 to the left: a width of 400 gives (1280 - 400) / 2 - 50 =
// 390.
void purchase_plugin_t::position(point_t& where) {
  where.x = static_cast<int32_t>(std::nearbyint((kScreenWidth - width()) / 2.0 - 50.0));
  where.y = itemlike_menu_t::kRowY;
}

uint32_t purchase_row_colour(int32_t valet, bool bright) {
  if (data::in_party(valet)) return bright ? kPartyColour : kDimPartyColour;
  return bright ? kRowColour : kDisabledRowColour;
}

int32_t open_purchase_submenu(itemlike_menu_t& list, menu2::CMenu2Item& item, const inputter::state_t& input,
                              const menu_node_t::factory_fn& make, const purchase_state_t& state,
                              const valetslike_menu_t::data_t& row) {
  // Nothing on the row has changed yet, so a refusal needs no undoing.
  if (!open_valet_submenu(list, input, make)) {
    play("se003");
    return kRefused;
  }
  for (D3DCOLOR& c : item.colors) c = kChosenRowColour;
  item.Touch();
  // The state is read only now because opening the submenu is what updates it. The displays added
  // below go into the submenu's own held list, so they last no longer than it does; the lock
  // covers a submenu that is already gone.
  play(state.has_options ? "se001" : "se003");
  // The message alone would hide which valet it speaks of.
  if (!state.has_options)
    if (auto current = state.current.lock(); current && current->system_alive())
      row.show(current->held, current->system->balloon_viewer.get());
  return kStay;
}

purchase_menu_t::purchase_menu_t(const std::shared_ptr<purchase_menu_t>& self, system_t& owner,
                                 const chain_t& chain, const base_valets_menu_t::data_t& opened_for)
    : itemlike_submenu_t(self, owner, chain, opened_for), valet_id(opened_for.valet_id) {
  if (system->balloon_viewer)
    balloon_handle = system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet_id));
  list_position = submenu_position(0, 1);
}

// Has to run before make_steps, which sets has_options to true but never back to false. The state
// keeps only a weak pointer, so it does not hold a closed submenu alive.
void purchase_menu_t::begin_build(purchase_state_t& state) {
  state.has_options = false;
  state.current = std::static_pointer_cast<purchase_menu_t>(lock_self());
}

void purchase_menu_t::make_steps(purchase_state_t& state, int32_t format, int32_t count, int32_t message) {
  if (count < 1) {
    make_submenu(kTextSize, point_t{}, 1, [message](widget_t& made) {
      made.add_item(battle::text(0, message).to_std_string(), any::CAny(), kRowColour, kMessageRowFlags);
      made.toolkit().empty_list_mark = true;
    });
    return;
  }
  // Our list fixes its height when made: it gets the rows the limit allows.
  const int32_t rows = std::min(count + 1, kRowLimit);
  // With count 3 the rows are +3, +2, +1 and back, four in all. With count 12 there are 13
  // entries, but the window is limited to 10 rows.
  make_submenu(kTextSize, list_position, rows, [format, count](widget_t& made) {
    const string_t& pattern = battle::text(0, format);
    for (int32_t n = count; n >= 1; --n)
      made.add_item(battle::format_text(pattern, "i", n).to_std_string(), any::CAny(int64_t{n}), kRowColour);
    made.add_item(battle::text(0, kBackRowId).to_std_string(), any::CAny(true), kRowColour);
    // Rows count from 0 and the steps run downwards, so +1 sits at count - 1: index 2 for three
    // steps.
    made.set_cursor_row(count - 1);
  });
  state.has_options = true;
}

void purchase_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  if (!value || !system_alive()) return;
  if (value->kind() == any::CAny::kind_t::boolean) {
    show_back(value->bool_value(), handles);
  } else if (value->is_integer()) {
    // Compared as 64 bits before narrowing, so an oversized value is ignored instead of wrapping
    // into a valid step.
    const int64_t n = value->int64_value();
    if (n > 0 && n <= step_count()) show_step(static_cast<int32_t>(n), handles);
  }
}

void purchase_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  if (value.kind() == any::CAny::kind_t::boolean) {
    if (!value.bool_value()) return;
    play("se002");
    close(input, kEndThis);
    return;
  }
  if (!value.is_integer()) {
    close(input, kEndThis);
    return;
  }
  const int64_t n = value.int64_value();
  if (n < 1 || n > step_count()) return play("se003");
  valet_change_t record{valet_id, valet_snapshot(valet_id), {}};
  // A refused purchase leaves the submenu open, with no script data pushed and no report made.
  if (!buy(static_cast<int32_t>(n))) return play("se003");
  push_script_data();
  flash_screen(*system);
  play("se087");
  // The record carries display handles of its own, because this submenu closes right after the
  // report is started.
  if (system->balloon_viewer)
    record.handles.push_back(system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet_id)));
  if (auto figure = bought_figure()) record.handles.push_back(std::move(figure));
  report_valet_change(record, kReportDelay, *system, {});
  close(input, kEndThis);
}

}  // namespace plovik::camp
