/*
 * Lists the bag as rows and opens a command submenu beside the decided one. A row's decide hands
 * the submenu its own data plus the parent list's scroll and cursor row; the constructor stores
 * the base position and calls build, which asks the game-state interface which commands are
 * possible. Enabled commands travel as positive ids and disabled ones as negative, and both act
 * and cursor_text depend on that sign. When the active player changes, a submenu with an equip or
 * unequip row is rebuilt, while another one just refreshes its cursor.
 */
#include "camp/trade/belongings_menu.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "camp/balloons/balloon_viewer.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/target_lists.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr uint32_t kCaptionColour = 0xFF00FFFFu;
// Mode of show_details: compare as if equipped, or unequipped when worn.
constexpr int32_t kModeByPlace = 3;
constexpr int32_t kModeAsCandidate = 1;
constexpr int32_t kModeAsWorn = 2;
// An item type that neither equips nor is used from the bag in a battle.
constexpr int32_t kTypeBattleless = 6;

void play(bool ok) { PlaySoundEffect(ok ? "se001" : "se003", 100, 0.0); }

// The action skill each aimed command previews.
int32_t aim_skill(int32_t id) {
  // A result of 0 means the command is not an aimed one, and cursor_text then skips the skill
  // preview. Disabled aimed rows are found too, because the caller passes the id without its sign.
  switch (id) {
    case belongings_menu_t::kAim0:
      return 0x10000020;
    case belongings_menu_t::kAim1:
      return 0x10000029;
    case belongings_menu_t::kAim2:
      return 0x1000002A;
    default:
      return 0;
  }
}

bool identified(const data::item_t& item) {
  data::item_t probe = item;  // reading the flag may settle it: ask a copy
  return probe.is_identified();
}

}  // namespace

// ---------------------------------------------------------------- rows

void belongings_menu_t::data_t::on_cursor(handles_t& handles) const { show_details(handles, kModeByPlace); }

int32_t belongings_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&,
                                          const inputter::state_t& input, bool) const {
  // Both values stay 0 when the parent list has no widget, which places the submenu as if the
  // cursor were on the first row.
  float scroll = 0.0f;
  int32_t view_row = 0;
  if (menu.widget) {
    scroll = cursor_cell(*menu.widget).scroll;
    view_row = menu.widget->cursor_row_in_view();
  }
  system_t& owner = *menu.system;
  // The list closes nothing on 0, which also takes the input.
  inputter::state_t taken = input;
  const bool opened = menu.open_child(taken, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<belongings_menu_t>(owner, chain, *this, scroll, view_row);
  });
  play(opened);
  return opened ? kStay : kRefused;
}

// itemlike_plugin_t is a virtual base, so this most derived class has to initialise it itself;
// what belongings_plugin_t passes to it is ignored here.
belongings_menu_t::plugin_t::plugin_t(system_t* system, int32_t command)
    : itemlike_plugin_t(system), belongings_plugin_t(system, &data::bag_section()), command(command) {}

string_t belongings_menu_t::plugin_t::title() {
  const data::inventory_t& bag = list->get();
  string_t out;
  string_t::append_format(out, "%s %u/%u", battle::text(0, command).c_str(),
                          static_cast<unsigned>(bag.size()), static_cast<unsigned>(bag.limit));
  return out;
}

// The index kept in the row is the item's place in the bag. The submenu later passes it to io to
// name the item, so it has to match the bag as it is at that time.
std::unique_ptr<itemlike_data_t> belongings_menu_t::plugin_t::make_row(const data::item_t& item,
                                                                       size_t index) {
  return std::make_unique<data_t>(system, list, item, static_cast<int32_t>(index));
}

// ---------------------------------------------------------------- the submenu

belongings_menu_t::belongings_menu_t(const std::shared_ptr<belongings_menu_t>& self, system_t& system,
                                     const chain_t& chain, const data_t& opener, float parent_scroll,
                                     int32_t parent_row)
    : itemlike_submenu_ex(self, system, chain, opener), parent_scroll(parent_scroll), parent_row(parent_row) {
  if (system.balloon_viewer) balloon = item_balloon_page()(*system.balloon_viewer, item_row().item, 0);
  no_equipment_row = true;
  // Has to be set before build, which derives the menu's position from it. Since build works from
  // the unlifted base, running it again does not add one lift to another.
  base = submenu_position(0, 0);
  build();
}

// The balloon was made from the row's item, so it is released before the row.
belongings_menu_t::~belongings_menu_t() {
  balloon.reset();
  row.reset();
}

// Scales the lift with the parent's cursor row. With 5 commands the span is -(5 - 1) * 24 = -96:
// parent row 0 gives 0, row 7 gives -48 and row 14 gives -96, which puts the last command level
// with the cursor. Rows beyond 14 are clamped to the full span. At least one row is required, as
// clamp needs a span that is not above 0; build meets this, with one command outside a battle and
// four or five inside.
int32_t belongings_menu_t::lift(int32_t parent_row, int32_t rows) {
  const float span = -static_cast<float>(rows - 1) * static_cast<float>(kRowHeight);
  const float wanted = static_cast<float>(parent_row) / static_cast<float>(kLastViewRow) * span;
  return static_cast<int32_t>(std::clamp(wanted, span, 0.0f));
}

void belongings_menu_t::build() {
  // Both fields are reset because build may run again for another active player, and a value left
  // from the earlier run would mislead cursor_text and on_switch_player.
  leading = kLeadingNone;
  no_equipment_row = true;
  const data::item_t& item = item_row().item;
  const int32_t index = item_row().index;
  std::vector<std::pair<int32_t, bool>> commands;
  const bool battle = io->in_battle();
  if (!(battle && item.type() == kTypeBattleless)) {
    int32_t id = kUse;
    bool enabled = false;
    if (!item.is_equipment()) {
      // A consumable keeps the id kUse even when it cannot be used; the row is then listed as
      // disabled.
      enabled = io->can_use_item(index);
      if (enabled) leading = kLeadingUse;
    } else if (item.owner() != 0 && item.owner() == io->active_player()) {
      // Worn by the active player, so the row offers to take it off. A piece worn by somebody
      // else, or with owner 0, falls to the equip branch below.
      id = kUnequip;
      enabled = io->can_unequip(index, false);
      if (enabled) leading = kLeadingUnequip;
      no_equipment_row = false;
    } else {
      id = kEquip;
      enabled = io->can_equip(index, false);
      if (enabled) leading = kLeadingEquip;
      no_equipment_row = false;
    }
    commands.emplace_back(id, enabled);
  }
  if (battle) {
    // One answer serves the three aimed rows. They are listed as kAim0, kAim2, kAim1, which is not
    // the order of their ids.
    const bool aim = io->can_aim_item(index, false);
    for (int32_t id : {kAim0, kAim2, kAim1}) commands.emplace_back(id, aim);
    commands.emplace_back(kDrop, io->can_put_down(index));
  }
  point_t at = base;
  // An unset y is a marker rather than a coordinate, so adding the lift would turn it into a false
  // position.
  if (at.y != kUnset) at.y += lift(parent_row, static_cast<int32_t>(commands.size()));
  data::item_t named = item;
  const std::string caption = named.long_text(true).to_std_string();
  make_menu(kTextSize, at, -1, -1, false, [&](widget_t& w) {
    w.set_caption(caption, kCaptionColour);
    // The sign carries the enabled state: an enabled drop row holds 102, a disabled one -102.
    for (const auto& [id, enabled] : commands)
      w.add_item(battle::text(0, id).to_std_string(), any::CAny(static_cast<int64_t>(enabled ? id : -id)),
                 enabled ? kRowColour : kDisabledRowColour, 0);
  });
}

// A disabled row arrives with a negative id, matches no case and ends as kRefused with the refusal
// sound.
int32_t belongings_menu_t::act(int32_t id, inputter::state_t& input, bool) {
  const data::item_t& item = item_row().item;
  const int32_t index = item_row().index;
  bool play_sound = true;
  int32_t r = kRefused;
  switch (id) {
    case kUse: {
      // An item that needs a target is not used yet: its own target list opens on top and this
      // submenu stays, without a sound from here.
      const target_list_t list = target_list_of(item, io->in_battle());
      if (list != target_list_t::kNone) {
        open_target_list(*this, input, make_target_plugin(list, *system, item.id, index));
        return kStay;
      }
      r = io->use_item_with(index, input, nullptr, nullptr);
      break;
    }
    case kEquip:
      r = io->equip(index);
      break;
    case kUnequip:
      r = io->unequip(index);
      break;
    case kAim0:
    case kAim1:
    case kAim2:
      // The difference turns the id into an aim number from 0 to 2, so kAim2 (101) passes 2.
      r = io->aim_item(index, input, id - kAim0);
      break;
    case kDrop:
      // drop_item is handed play_sound as well, and the common sound below is played only while
      // that flag is true.
      r = io->drop_item(index, play_sound);
      break;
    default:
      break;
  }
  if (play_sound) play(r != kRefused);
  return r;
}

void belongings_menu_t::cursor_text(int32_t id, handles_t& handles) {
  const data_t& entry = item_row();
  // For a worn piece that can be taken off, the comparison is shown whichever row the cursor is
  // on.
  if (leading == kLeadingUnequip) entry.show_details(handles, kModeAsWorn);
  const int32_t command = std::abs(id);
  if (command == kUse) {
    entry.show_details(handles, kModeByPlace);
  } else if (id == kEquip) {
    // The signed id was compared, so a disabled equip row (-97) shows no comparison, whereas a
    // disabled use row still shows its details.
    entry.show_details(handles, kModeAsCandidate);
  } else if (const int32_t action = aim_skill(command); action != 0) {
    const data::skill_record_t skill = data::find_skill_record(action);
    if (skill) {
      // The item's own record joins the preview just for identified non-equipment. Otherwise an
      // empty record is passed, so the preview does not give away what an unidentified item is.
      const bool own = !entry.item.is_equipment() && identified(entry.item);
      system->add_preview(handles, io->item_skill_preview(skill, own ? data::find_skill_record(entry.item.id)
                                                                     : data::skill_record_t()));
    }
  }
  if (command != 0 && system->balloon_viewer && !battle::text_item(0, command, 1).empty())
    handles.push_back(system->balloon_viewer->command(command, entry.item));
}

// A piece worn by the newly active player has to change from equip to unequip, and the other way
// round, so the choice made in build is repeated for those rows.
void belongings_menu_t::on_switch_player(int32_t) {
  if (!widget) return;
  // Equip and unequip depend on who is active.
  if (no_equipment_row)
    refresh_cursor();
  else
    rebuild();
}

void open_belongings(command_menu_t& menu, inputter::state_t& input, int32_t command) {
  open_command_list(menu, input, std::make_unique<belongings_menu_t::plugin_t>(menu.system, command));
}

}  // namespace plovik::camp
