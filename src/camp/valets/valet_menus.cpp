/*
 * Supplies the rows of the camp's valet lists and the roster built from them. The factory from
 * `valet_roster` makes a menu around a provider, which walks `listing_order` and turns each id
 * into a row through `make_row`. A roster row holds the valet's id rather than its data and looks
 * up name, party place, level and colour when asked, so it follows later changes. The displays
 * raised by the cursor are kept alive in the row itself.
 */
#include "camp/valets/valet_menus.h"

#include <algorithm>
#include <map>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/facilities/facilitator.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/records.h"
#include "data/tables.h"
#include "data/valet.h"
#include "framework/sound/play_sound_effect.h"
#include "menu2/menu2.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

// Valets without a unit record come after every other.
constexpr int64_t kUnlisted = 0x7FFFFFFF;
// A party member's key: its unit-table place moved ahead of the others.
constexpr int64_t kPartyStride = 1000;
// Place 0 at unit position 40 gets key 40 - 31767 = -31727, and place 1 at position 5 gets 1000 +
// 5 - 31767 = -30762, so party order wins over table order. This holds while members' positions
// differ by less than 1000 and the result stays below the positions of the other valets.
constexpr int64_t kPartyShift = 31767;

constexpr uint32_t kGreyRow = 0xFF808080u;
constexpr uint32_t kWhiteRow = 0xFFFFFFFFu;

}  // namespace

// ---------------------------------------------------------------- rows

void valetslike_menu_t::data_t::show_details(handles_t& handles, int32_t) const { on_cursor(handles); }

void valetslike_menu_t::data_t::on_cursor(handles_t& handles) const {
  show(handles, system ? system->balloon_viewer.get() : nullptr);
  // Copies the whole vector, including handles that were in it before this row added its own, and
  // releases the copy from an earlier visit.
  shown = handles;
}

void base_valets_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  if (viewer) handles.push_back(viewer->valet(gameid::RACE_ID{valet_id}));
}

string_t valet_menu_t::data_t::label() const {
  const string_t& name = battle::text(1, valet_id);
  // Places count from 0 in the data and from 1 on screen: place 0 is shown as 1.
  if (const uint32_t place = data::party_index(valet_id); place != data::kNotInParty)
    return string_t::printf("%d`{00}%s", static_cast<int>(place) + 1, name.c_str());
  return string_t::printf("{00}%s", name.c_str());
}

string_t valet_menu_t::data_t::count_text() const {
  const data::valet_t* valet = data::find_valet(valet_id);
  if (!valet) return {};
  return string_t::printf("%d%s", valet->level, "");
}

// The `enabled` argument is ignored. Id 0 and valets outside the party are grey; a member is white
// when the facilitator runs from a script, or else only when its unit is present. Without a system
// neither can be known, so the row stays grey.
uint32_t valet_menu_t::data_t::colour(bool) const {
  if (valet_id == 0 || !data::in_party(valet_id)) return kGreyRow;
  const bool outside_battle = system && system->facilitator && system->facilitator->from_script;
  if (outside_battle || (system && system->io && system->io->unit_present(valet_id))) return kWhiteRow;
  return kGreyRow;
}

int32_t valet_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                     bool) const {
  PlaySoundEffect("se001", 100, 0.0);
  return kEndThis;
}

// The copy starts with an empty `shown`, so it does not hold the original's displays.
std::unique_ptr<itemlike_data_t> valet_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(system, list, valet_id);
}

// ---------------------------------------------------------------- providers

std::vector<int32_t> listing_order(bool party_first) {
  // A multimap, because all valets without a unit record share the key `kUnlisted` and a map would
  // keep just one of them.
  std::multimap<int64_t, int32_t> order;
  for (const auto& [id, valet] : data::valets()) {
    int64_t key = kUnlisted;
    // The party shift applies only inside this branch: a party member without a unit record stays
    // at the end even with `party_first`.
    if (const data::unit_record_t unit = data::find_unit_record(id)) {
      key = unit.position();
      if (const uint32_t place = data::party_index(id); party_first && place != data::kNotInParty)
        key += static_cast<int64_t>(place) * kPartyStride - kPartyShift;
    }
    order.emplace(key, id);  // after equal keys: ascending id stays
  }
  std::vector<int32_t> ids;
  ids.reserve(order.size());
  for (const auto& [key, id] : order) ids.push_back(id);
  return ids;
}

void base_valets_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t& menu) {
  for (const int32_t id : listing_order(party_first)) add_row(widget, make_row(menu, id));
}

string_t valet_menu_t::plugin_t::title() { return battle::text(0, kRosterTitle); }
string_t valet_menu_t::plugin_t::caption() { return battle::text(0, kRosterCaption); }
// One row at least, so that an empty roster shows its empty-list row.
int32_t valet_menu_t::plugin_t::visible_rows() {
  return static_cast<int32_t>(std::max<size_t>(data::valets().size(), 1));
}

void valet_menu_t::plugin_t::widget_created(itemlike_menu_t&, std::shared_ptr<widget_t>& made) {
  if (made) made->toolkit().empty_list_mark = true;
}

std::unique_ptr<itemlike_data_t> valet_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet_id) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id);
}

// ---------------------------------------------------------------- opening

std::weak_ptr<itemlike_menu_t> row_list(itemlike_menu_t& menu) {
  // The result shares the node's ownership but points at the menu. Being weak, it lets a row refer
  // to its list without keeping it alive, so users must lock it and allow for an empty result.
  const std::shared_ptr<node_t> self = menu.lock_self();
  if (!self) return {};
  return std::shared_ptr<itemlike_menu_t>(self, &menu);
}

// The lambda captures `system` by reference, so the system must outlive the factory.
menu_node_t::factory_fn valet_roster(system_t& system) {
  return [&system](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(system, chain, std::make_unique<valet_menu_t::plugin_t>(&system, true),
                                 itemlike_menu_t::row_decides());
  };
}

bool open_valet_submenu(itemlike_menu_t& list, const inputter::state_t& input,
                        const menu_node_t::factory_fn& make) {
  // The rows see the list's input as read-only; the list hands them its own
  // state, which opening a child takes.
  return list.open_child(const_cast<inputter::state_t&>(input), make);
}

}  // namespace plovik::camp
