#include "camp/config/shortcuts_menu.h"

#include <algorithm>

#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_entry.h"
#include "camp/menus/target_lists.h"
#include "camp/support.h"
#include "camp/system.h"
#include "data/battle/btText.h"
#include "data/bt_image.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "plib/string_cast.h"

namespace plovik::camp {

namespace {

constexpr int32_t kEmptySlotText = 144;
constexpr int32_t kOwnerIconBase = 0x21100000;
constexpr uint32_t kNoDirectUse = 0x04000000u;
// The action skills of the aimed item commands, modes 0 to 2.
constexpr int32_t kAimSkills[3] = {0x10000020, 0x10000029, 0x1000002A};

constexpr uint32_t kSkillTag = 0x10;
constexpr uint32_t kDevilTag = 0x12;

void play(bool ok) { PlaySoundEffect(ok ? "se001" : "se003", 100, 0.0); }

uint32_t tag_of(int32_t id) { return static_cast<uint32_t>(id) >> 24; }

string_t slot_label(int32_t slot, uint32_t icon, const string_t& name) {
  string_t out;
  string_t::append_format(out, "%d {%02x}%s", slot, icon, name.c_str() ? name.c_str() : "");
  return out;
}

bool is_hex(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

int32_t aim_mode(int32_t kind) { return kind - kActionAim0; }

bool has_skill(const skill_list_t& list, int32_t id) {
  return std::any_of(list.begin(), list.end(), [id](const skill_entry_t& e) { return e.skill == id; });
}

}  // namespace

string_t without_icon_codes(const string_t& text) {
  // Worked on wide text: a code-page trail byte may look like a brace.
  const std::wstring wide = to_wstring(text);
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size();) {
    if (wide[i] == L'{') {
      size_t end = i + 1;
      while (end < wide.size() && is_hex(wide[end])) ++end;
      if (end < wide.size() && wide[end] == L'}') {
        i = end + 1;
        continue;
      }
    }
    out.push_back(wide[i++]);
  }
  return narrow_basic_string(out);
}

// ---------------------------------------------------------------- skill slots

template <class Menu>
string_t shortcuts_menu_t::skill_data_t<Menu>::label() const {
  return slot_label(slot, 0, battle::text(1, this->skill_id));
}

template class shortcuts_menu_t::skill_data_t<skill_menu_t>;
template class shortcuts_menu_t::skill_data_t<devil_menu_t>;
template class shortcuts_menu_t::skill_data_t<repos_menu_t>;

// ---------------------------------------------------------------- item slots

list_t* shortcuts_menu_t::have_data_t::held_list() const { return &data::bag_section(); }

string_t shortcuts_menu_t::have_data_t::label() const {
  uint32_t icon = 0;
  if (item.is_equipment() && item.count_or_owner != 0)
    icon = static_cast<uint32_t>(GetImageTableValue((item.count_or_owner & 0xFFFFF) | kOwnerIconBase));
  data::item_t copy = item;
  return slot_label(slot, icon, without_icon_codes(copy.long_text(true, true)));
}

int32_t shortcuts_menu_t::have_data_t::action() const {
  if (kind != kActionUnknown) return kind;
  io_t& io = *system->io;
  if (item.is_equipment()) {
    if (item.count_or_owner == io.active_player()) {
      if (io.can_unequip(index, false)) return kind = kActionUnequip;
    } else if (io.can_equip(index, false)) {
      return kind = kActionEquip;
    }
  }
  const int32_t use = io.item_use_count(index);
  if (use < 0) return kind = kActionNone;
  if (use > 0 && item.unit) {
    const int32_t type = item.unit.type();
    if (type == 6 || type == 10 || type == 11) {
      switch (item.unit.sub_type()) {
        case 1:
          return kind = kActionAppraise;
        case 3:
          return kind = kActionRefine;
        case 6:
          return kind = kActionTransfer;
        default:
          break;
      }
    }
    if (!(item.unit.item_flags() & kNoDirectUse)) return kind = kActionUse;
  }
  if (!io.can_aim_item(index, false)) return kind = kActionNone;
  if (io.aim_targets_free(index, 0)) return kind = kActionAim0;
  if (io.aim_targets_occupied(index, 2)) return kind = kActionAim2;
  if (io.aim_targets_free(index, 1)) return kind = kActionAim1;
  if (!io.aim_targets_free(index, 2)) return kind = kActionAim1;
  return kind = kActionAim2;
}

void shortcuts_menu_t::have_data_t::on_cursor(handles_t& handles) const {
  io_t& io = *system->io;
  switch (const int32_t k = action()) {
    case kActionUse:
      if (const data::skill_record_t own = data::find_skill_record(item.id))
        system->add_preview(handles, io.skill_preview(own));
      break;
    case kActionAim0:
    case kActionAim1:
    case kActionAim2:
      if (const data::skill_record_t action_skill = data::find_skill_record(kAimSkills[aim_mode(k)])) {
        data::item_t copy = item;
        const bool own_skill = !copy.is_equipment() && copy.is_identified();
        const data::skill_record_t own =
            own_skill ? data::find_skill_record(item.id) : data::skill_record_t();
        system->add_preview(handles, io.item_skill_preview(action_skill, own));
      }
      break;
    case kActionAppraise:
    case kActionRefine:
    case kActionTransfer:
      handles.push_back(io.clear_preview());
      break;
    default:
      break;
  }
}

int32_t shortcuts_menu_t::have_data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&,
                                              const inputter::state_t& given, bool) const {
  inputter::state_t& input = row_input(given);
  io_t& io = *system->io;
  const int32_t k = action();
  int32_t r = kRefused;
  switch (k) {
    case kActionUse:
      r = io.use_item_with(index, input, nullptr, nullptr);
      break;
    case kActionEquip:
      r = io.equip(index);
      break;
    case kActionUnequip:
      r = io.unequip(index);
      break;
    case kActionAim0:
    case kActionAim1:
    case kActionAim2:
      r = io.aim_item(index, input, aim_mode(k));
      break;
    case kActionAppraise:
    case kActionRefine:
    case kActionTransfer: {
      const target_list_t list = k == kActionAppraise ? target_list_t::kAppraise
                                 : k == kActionRefine ? target_list_t::kExtra
                                                      : target_list_t::kTransfer;
      std::unique_ptr<itemlike_plugin_t> plugin = make_target_plugin(list, *system, item.id, index);
      system_t& owner = *system;
      const bool opened =
          plugin && menu.open_child(input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
            return itemlike_menu_t::make(owner, chain, std::move(plugin), itemlike_menu_t::row_decides());
          });
      play(opened);
      return opened ? static_cast<int32_t>(kStay) : static_cast<int32_t>(kRefused);
    }
    default:
      play(false);
      return kRefused;
  }
  if (r == kRefused) {
    play(false);
    return kRefused;
  }
  input.accept_input = false;
  play(true);
  return kCloseCamp;
}

string_t shortcuts_menu_t::devoid_data_t::label() const {
  string_t out = slot_label(slot, 0, battle::text(1, item.id));
  if (item.is_equipment() && item.level() != 0) string_t::append_format(out, " %+d", item.level());
  return out;
}

void shortcuts_menu_t::devoid_data_t::on_cursor(handles_t& handles) const {
  if (!system || !system->balloon_viewer) return;
  const item_balloon_fn& page = item_balloon_page();
  if (page)
    if (auto shown = page(*system->balloon_viewer, item, 0)) handles.push_back(std::move(shown));
}

string_t shortcuts_menu_t::empty_data_t::label() const {
  return slot_label(slot, 0, battle::text(0, kEmptySlotText));
}

// ---------------------------------------------------------------- the list

string_t shortcuts_menu_t::plugin_t::title() { return battle::text(0, kShortcutCommand); }

int32_t shortcuts_menu_t::plugin_t::initial_row() {
  const int32_t row = initial;
  initial = -1;
  return row;
}

std::vector<std::unique_ptr<itemlike_data_t>> shortcuts_menu_t::plugin_t::slot_rows() {
  std::vector<std::unique_ptr<itemlike_data_t>> rows;
  if (!system || !system->io) return rows;
  io_t& io = *system->io;
  const data::shortcuts_t& slots = data::shortcuts();
  const data::inventory_t& bag = data::bag();
  const int32_t player = io.active_player();
  skill_list_t skills;
  skill_list_t devils;
  io.player_skills(skills);
  io.devil_skills(devils);
  const bool valets = !data::active_valets().get().empty();

  for (size_t i = 0; i < slots.size(); ++i) {
    const int32_t n = static_cast<int32_t>((i + 1) % 10);
    const int32_t id = slots[i][0];
    const int32_t detail = slots[i][1];
    if (id != 0 && tag_of(id) == kSkillTag) {
      if (id == kBasicActionKey) {
        const auto basic = std::find_if(skills.begin(), skills.end(), [](const skill_entry_t& e) {
          return is_basic_action(data::find_skill_record(e.skill));
        });
        const bool found = basic != skills.end();
        rows.push_back(std::make_unique<skill_data_t<skill_menu_t>>(
            skill_menu_t::data_t(system, found ? basic->skill : id), n, found));
      } else if (is_repositioning(data::find_skill_record(id))) {
        rows.push_back(
            std::make_unique<skill_data_t<repos_menu_t>>(repos_menu_t::data_t(system, id), n, valets));
      } else {
        rows.push_back(std::make_unique<skill_data_t<skill_menu_t>>(skill_menu_t::data_t(system, id), n,
                                                                    has_skill(skills, id)));
      }
      continue;
    }
    if (id != 0 && tag_of(id) == kDevilTag) {
      const auto found =
          std::find_if(devils.begin(), devils.end(), [id](const skill_entry_t& e) { return e.skill == id; });
      const bool listed = found != devils.end();
      rows.push_back(std::make_unique<skill_data_t<devil_menu_t>>(
          devil_menu_t::data_t(system, id, listed ? found->flag != 0 : true), n, listed));
      continue;
    }
    const size_t at = bag.find_for_shortcut(id, detail, player);
    if (at < bag.size()) {
      rows.push_back(std::make_unique<have_data_t>(system, bag[at], static_cast<int32_t>(at), n));
    } else if (const data::unit_record_t unit =
                   id != 0 ? data::find_unit_record(id) : data::unit_record_t()) {
      data::item_t made;
      made.id = id;
      made.unit = unit;
      const bool equipment = data::is_equipment_type(unit.type());
      made.flags = static_cast<uint8_t>((equipment ? data::kItemEquipment : 0) | data::kItemIdentified);
      if (equipment) {
        made.count_or_owner = 0;
        made.set_level(detail);
      } else {
        made.count_or_owner = 1;
      }
      rows.push_back(std::make_unique<devoid_data_t>(system, made, n));
    } else {
      rows.push_back(std::make_unique<empty_data_t>(system, n));
    }
  }
  return rows;
}

void shortcuts_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  for (std::unique_ptr<itemlike_data_t>& row : slot_rows()) add_row(widget, std::move(row));
}

bool open_shortcut_list(system_t& system, int32_t row) {
  auto menu =
      itemlike_menu_t::make(system, chain_t{}, std::make_unique<shortcuts_menu_t::plugin_t>(&system, row),
                            itemlike_menu_t::row_decides());
  return menu != nullptr;
}

}  // namespace plovik::camp
