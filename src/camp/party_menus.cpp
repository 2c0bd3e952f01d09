/*
 * Builds the party menu and the list that fills one of its places. Choosing a valet changes the
 * game's party directly, while the plugin keeps a snapshot from when it was made; comparing the
 * two tells whether there is anything to confirm. The OK row and the plugin share one state value,
 * through which `after_action` learns how the menu was left. A changed party then goes to the
 * party check, with applying or restoring it as the fallback when the check cannot open.
 */
#include "camp/party_menus.h"

#include <algorithm>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/balloons/itemlike_balloon.h"
#include "battle/battle_screen.h"
#include "camp/party_check.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/records.h"
#include "data/tables.h"
#include "data/valet.h"
#include "framework/sound/play_sound_effect.h"
#include "menu2/menu2.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr int32_t kPlaces = 3;
constexpr int32_t kOutside = -1;
constexpr int32_t kEmptyPlaceText = 25;
constexpr int32_t kCaption = 189;
constexpr int32_t kNewMemberTitle = 191;
constexpr int32_t kReplaceMemberTitle = 192;
constexpr int32_t kTakeOutText = 193;
constexpr int32_t kNothingChangedNotice = 227;
// Three places, the OK row and the back row.
constexpr int32_t kBaseRows = 5;
constexpr float kParentWidthShown = 50.0f;
constexpr float kBesideGap = 25.0f;
constexpr uint32_t kOkColour = 0xFFFFFF00u;
constexpr uint32_t kMemberColour = 0xFFFFA060u;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

int32_t party_size() { return static_cast<int32_t>(data::party_count()); }

// Adds nothing when the system, its balloon viewer or the help page is missing, so callers need no
// checks of their own.
void push_help(handles_t& handles, system_t* system, int32_t id) {
  if (system && system->balloon_viewer)
    if (auto page = balloon_help(*system->balloon_viewer, id)) handles.push_back(std::move(page));
}

// Colours both cells of the row whose text cell is `item`.
void colour_row(itemlike_menu_t& menu, const menu2::CMenu2Item& item, uint32_t colour) {
  if (!menu.widget) return;
  // Rows are matched by the address of their text cell, so `item` has to be the cell in the widget
  // and not a copy. The callback returns false once its row is coloured.
  menu.widget->for_each_item([&](any::CAny&, menu2::CMenu2Item& text, menu2::CMenu2Item* right) {
    if (&text != &item) return true;
    text.SetColor(colour);
    if (right) right->SetColor(colour);
    return false;
  });
}

string_t level_text(int32_t level) { return string_t::printf("%d", level); }

}  // namespace

// ---------------------------------------------------------------- party rows

string_t base_party_menu_t::data_t::label() const {
  // Id 0 marks an empty place and takes a fixed text from group 0; other ids index the valet names
  // in group 1.
  const string_t name = valet_id == 0 ? battle::text(0, kEmptyPlaceText) : battle::text(1, valet_id);
  if (position == kOutside) return string_t::printf("{00}%s", name.c_str());
  // Positions count from 0 but are shown from 1, so position 2 is labelled 3. Valets outside the
  // party have no number.
  return string_t::printf("%d`{00}%s", position + 1, name.c_str());
}

string_t base_party_menu_t::data_t::count_text() const {
  if (valet_id == 0) return {};
  // An owned valet shows its current level. An id with no valet entry falls back to the minimum
  // level in its unit record, and one with neither shows nothing.
  if (const data::valet_t* valet = data::find_valet(valet_id)) return level_text(valet->level);
  if (const data::unit_record_t unit = data::find_unit_record(valet_id))
    return level_text(static_cast<int8_t>(unit.valet_min_level()));
  return {};
}

void base_party_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  if (!viewer) return;
  if (valet_id != 0) {
    handles.push_back(viewer->valet(gameid::RACE_ID{valet_id}));
  } else if (position != kOutside) {
    if (auto page = balloon_help(*viewer, kNewMemberTitle)) handles.push_back(std::move(page));
  }
}

// Keeps the party free of gaps: with one member, places 0 and 1 can be chosen but place 2 cannot,
// because place 1 has to be filled first.
bool party_menu_t::data_t::enabled() const { return position == kOutside || position <= party_size(); }

int32_t party_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item& item,
                                     const inputter::state_t& input, bool) const {
  // The row holds its menu weakly, so the menu may be gone by now. The lock also keeps it alive
  // while the submenu opens.
  const std::shared_ptr<itemlike_menu_t> menu = list.lock();
  if (!menu || !menu->system_alive()) return kRefused;
  system_t& owner = *menu->system;
  const int32_t place = position;
  // The lambda captures the place by value and the owner by reference, so it does not depend on
  // this row object, which a rebuild of the list may replace.
  const bool opened =
      open_valet_submenu(*menu, input, [&owner, place](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return itemlike_menu_t::make(owner, chain, std::make_unique<party_in_menu_t::plugin_t>(&owner, place),
                                     itemlike_menu_t::row_decides());
      });
  play(opened ? "se001" : "se003");
  colour_row(*menu, item, kChosenRowColour);
  return kStay;
}

std::unique_ptr<itemlike_data_t> party_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(system, list, valet_id, position);
}

// ---------------------------------------------------------------- the OK row

string_t party_menu_t::ok_t::label() const { return battle::text(0, text_id); }

// The row stays enabled even without a change, so that choosing it can explain why nothing
// happens; the disabled colour is just a hint.
uint32_t party_menu_t::ok_t::colour(bool enabled) const {
  return enabled && changed ? kOkColour : kDisabledRowColour;
}

void party_menu_t::ok_t::show_details(handles_t& handles, int32_t) const {
  push_help(handles, system, text_id);
}

void party_menu_t::ok_t::on_cursor(handles_t& handles) const { push_help(handles, system, text_id); }

int32_t party_menu_t::ok_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                   bool) const {
  if (changed) {
    play("se001");
    // Tells `after_action` that the menu was left through OK. The state is shared with the plugin,
    // so the write is seen there even if this row is a clone.
    if (state) *state = kConfirmed;
    return kEndThis;
  }
  handles_t page;
  push_help(page, system, text_id);
  std::weak_ptr<itemlike_menu_t> watched = list;
  // The callback holds the help page by copy, which keeps its handles alive as long as the
  // callback exists. The menu is held weakly, so a notice that outlasts it does nothing on
  // closing.
  Interface::open_notice_text(system, 0, kNothingChangedNotice, [page, watched] {
    if (auto menu = watched.lock()) menu->rebuild();
  });
  play("se003");
  return kRefused;
}

std::unique_ptr<itemlike_data_t> party_menu_t::ok_t::clone() const {
  auto copy = std::make_unique<ok_t>(system, state, list, changed);
  // `text_id` is not a constructor argument, so it has to be copied separately or a changed value
  // would fall back to `kText`.
  copy->text_id = text_id;
  return copy;
}

// ---------------------------------------------------------------- the party menu

party_menu_t::plugin_t::plugin_t(system_t* system, int32_t mode)
    : base_party_menu_t::plugin_t(system),
      mode(mode),
      snapshot(data::party()),
      state(std::make_shared<STATE>(kEditing)) {}

// Overlaps the parent, leaving at most 50 units of it visible: a parent at x 100 with width 250
// and offset 0 puts this menu at 150.
float party_menu_t::plugin_t::place_x(float parent_x, float parent_width, float offset) {
  return parent_x + std::min(parent_width, kParentWidthShown) + offset;
}

int32_t party_menu_t::plugin_t::visible_rows() {
  if (mode != 1) return kBaseRows;
  // Example for the roster form: eight valets with three in the party leave five outside, giving 5
  // + 5 = 10 rows. The clamp below keeps the count from falling under the base rows.
  const int32_t outside = static_cast<int32_t>(data::valets().size()) - party_size();
  return kBaseRows + std::max(0, outside);
}

string_t party_menu_t::plugin_t::title() {
  return battle::text(0, mode == 1 ? kPartyRosterCommand : kPartyCommand);
}

string_t party_menu_t::plugin_t::caption() { return battle::text(0, kCaption); }

// Runs again on a rebuild, so it also resets the shared state to editing and compares the party
// with the snapshot afresh. That comparison decides whether the OK row counts as changed.
void party_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t& menu) {
  list = row_list(menu);
  *state = kEditing;
  const std::vector<int32_t>& party = data::party();
  for (int32_t place = 0; place < kPlaces; ++place) {
    const size_t at = static_cast<size_t>(place);
    // A party shorter than three is padded with id 0, so the three places are listed even when
    // some are empty.
    add_row(widget, make_row(menu, at < party.size() ? party[at] : 0, place));
  }
  if (mode == 1) {
    for (const auto& [id, valet] : data::valets())
      if (!data::in_party(id)) add_row(widget, make_row(menu, id, kOutside));
  }
  add_row(widget, std::make_unique<ok_t>(system, state, list, data::party() != snapshot));
}

// Settles how the menu ends. A party equal to the snapshot just closes it, even if places were
// changed and changed back. Otherwise the check opens above this menu, which stays so that the
// player can return to editing.
int32_t party_menu_t::plugin_t::after_action(inputter::state_t& input) {
  // A state already set to `kLeft` means the leave was handled, so a second call does not ask
  // again. `list_rows` puts the state back to editing.
  if (!state || *state == kLeft) return kEndThis;
  const STATE left_by = *state;
  *state = kLeft;
  // Taken as a copy, so it still holds the edited party if the live one is written to later.
  const std::vector<int32_t> current = data::party();
  if (current == snapshot) return kEndThis;
  const std::shared_ptr<itemlike_menu_t> menu = list.lock();
  const bool confirmed = left_by == kConfirmed;
  if (menu && open_party_check(*menu, input, snapshot, current, confirmed)) return kStay;
  // With no check on screen, a party confirmed through OK is applied directly. One left any other
  // way was not agreed to and is replaced by the snapshot.
  if (confirmed)
    return system && system->io ? system->io->apply_party_change(input, snapshot, current) : kStay;
  // Nobody to ask: the old party comes back.
  data::party_for_write() = snapshot;
  return kEndThis;
}

std::unique_ptr<itemlike_data_t> party_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet_id,
                                                                  int32_t position) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id, position);
}

// The returned factory keeps a reference to `system`, so it must not be called after the system is
// gone.
menu_node_t::factory_fn party_menu(system_t& system, int32_t mode) {
  return [&system, mode](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(system, chain, std::make_unique<party_menu_t::plugin_t>(&system, mode),
                                 itemlike_menu_t::row_decides());
  };
}

// ---------------------------------------------------------------- the position list

string_t party_in_menu_t::data_t::label() const {
  return valet_id == kTakeOut ? battle::text(0, kTakeOutText) : battle::text(1, valet_id);
}

string_t party_in_menu_t::data_t::count_text() const {
  if (valet_id == kTakeOut) return {};
  const data::valet_t* valet = data::find_valet(valet_id);
  return valet ? level_text(valet->level) : string_t();
}

// Marks where a valet stands now: the member of this place has the chosen colour, a member of
// another place the member colour, and valets outside the party the normal one.
uint32_t party_in_menu_t::data_t::colour(bool enabled) const {
  if (!enabled) return kDisabledRowColour;
  if (valet_id == kTakeOut) return kRowColour;
  const uint32_t place = data::party_index(valet_id);
  // Tested before the cast below, so the marker for no place is not compared with a position.
  if (place == data::kNotInParty) return kRowColour;
  return static_cast<int32_t>(place) == position ? kChosenRowColour : kMemberColour;
}

void party_in_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  // `kTakeOut` is a row marker and not a valet id, so it must not reach the valet balloon of the
  // base class.
  if (valet_id != kTakeOut) return base_valets_menu_t::data_t::show(handles, viewer);
  if (viewer)
    if (auto page = balloon_help(*viewer, kTakeOutText)) handles.push_back(std::move(page));
}

int32_t party_in_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                        bool) const {
  bool done = false;
  // Three cases: remove the member, write over a filled place, or append to the party. With party
  // {4, 7}, valet 7 chosen for place 0 gives {7, 4}; valet 4 chosen for the empty place 2 is taken
  // out first and added again, also giving {7, 4}.
  if (valet_id == kTakeOut) {
    done = data::party_remove_at(position);
  } else if (position < party_size()) {
    // A member standing elsewhere swaps places with this one.
    done = data::party_set_at(position, valet_id);
  } else {
    // An empty place: a member moves to the end.
    if (data::in_party(valet_id)) data::party_out_valet(valet_id);
    done = data::party_in_valet(valet_id).index >= 0;
  }
  play(done ? "se001" : "se003");
  return done ? kEndThis : kRefused;
}

std::unique_ptr<itemlike_data_t> party_in_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(system, list, valet_id, position);
}

// Stands beside the parent without covering it: a parent at x 100 with width 250 and offset 0
// gives 100 + 250 + 25 = 375.
float party_in_menu_t::plugin_t::place_x(float parent_x, float parent_width, float offset) {
  return parent_x + parent_width + kBesideGap + offset;
}

string_t party_in_menu_t::plugin_t::title() {
  return battle::text(0, position >= party_size() ? kNewMemberTitle : kReplaceMemberTitle);
}

string_t party_in_menu_t::plugin_t::caption() { return battle::text(0, kCaption); }

void party_in_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t& menu) {
  // Remembers where the base class starts adding rows, so the search below skips records that were
  // there before.
  const size_t first = widget.records.size();
  base_valets_menu_t::plugin_t::list_rows(widget, menu);
  const int32_t member = data::party_member(position);
  // Cleared on each listing, since the member found last time may have moved or left.
  // `initial_row` returns this value to place the cursor.
  member_row = -1;
  for (size_t i = first; i < widget.records.size() && member != 0; ++i) {
    const row_value_t* row = widget.records[i].get_if<row_value_t>();
    // The cast gives null for records that are not valet rows of this list, and those are passed
    // over.
    const auto* valet = row ? dynamic_cast<const data_t*>(row->first.get()) : nullptr;
    if (valet && valet->valet_id == member) member_row = static_cast<int32_t>(i);
  }
  // Added after the search, and just for a filled place, since an empty one has no member to take
  // out.
  if (member != 0) add_row(widget, make_row(menu, kTakeOut));
}

std::unique_ptr<itemlike_data_t> party_in_menu_t::plugin_t::make_row(itemlike_menu_t& menu,
                                                                     int32_t valet_id) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id, position);
}

}  // namespace plovik::camp
