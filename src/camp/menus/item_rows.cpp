/*
 * Works out what an item row displays: its label, its count, its shortcut key and the previews
 * beside the list. Previews are made in two stages. First details turns the item, the mode and a
 * small summary of the available viewers into a list of plain records; then show_detail turns each
 * record into a viewer page, whose handle goes into the caller's list. An item that changes
 * equipment levels is previewed on the matching equipment the active player owns.
 */
#include "camp/menus/item_rows.h"

#include <algorithm>

#include "camp/viewers/status_viewer.h"
#include "data/battle/btConfig.h"
#include "data/bt_image.h"
#include "data/inventory.h"
#include "data/tables.h"

namespace plovik::camp {

namespace {

// The icon of a unit owning equipment: its image id is this | (owner & 0xFFFFF).
constexpr int32_t kOwnerIconBase = 0x21100000;
constexpr int32_t kLevelCapConfig = 9;
constexpr int32_t kDefaultLevelCap = 99;
// The level-change skill's first parameter names the target.
constexpr int32_t kTargetsWeapon = 7;
constexpr int32_t kTargetsProtector = 8;
// Mode 3 asks the row whether its bag item is worn; then 2 shows it worn,
// 1 compares it as a candidate.
constexpr int32_t kModeAsCandidate = 1;
constexpr int32_t kModeAsWorn = 2;
constexpr int32_t kModeByPlace = 3;
// player_status's compare byte for every request of the rows.
constexpr uint8_t kCompareMode = 1;

int32_t level_cap() { return battle::config_int(kLevelCapConfig, kDefaultLevelCap); }

// Asks a copy, so nothing is_identified does can reach the caller's item.
bool identified(const data::item_t& item) {
  data::item_t copy = item;
  return copy.is_identified();
}

// The bag item a row over the bag stands for, or null.
const data::item_t* bag_item_of(const item_data_t& row) {
  const auto* holding = dynamic_cast<const item_data_t::holding_t*>(&row);
  if (!holding || holding->held_list() != &data::bag_section()) return nullptr;
  const data::inventory_t& bag = data::bag();
  const int32_t index = holding->held_index();
  // A stale or negative index gives null instead of reading outside the bag.
  return index >= 0 && static_cast<size_t>(index) < bag.size() ? &bag[static_cast<size_t>(index)] : nullptr;
}

item_detail_t compare(const data::item_t& item, int32_t sign) {
  return {item_detail_t::kCompare, 0, 0, item, sign};
}

}  // namespace

// Equipment of the same id but different level gets separate keys; other items use level 0.
shortcut_key_t item_data_t::key() const { return {item.id, item.is_equipment() ? item.level() : 0}; }

string_t item_data_t::label() const {
  int32_t icon = 0;
  if (item.is_equipment()) {
    const int32_t owner = item.count_or_owner;
    // The low 20 bits of the owner go into the image id: owner 0x12345 gives 0x21112345. Unowned
    // equipment looks up 0.
    icon = GetImageTableValue(owner != 0 ? kOwnerIconBase | (owner & 0xFFFFF) : 0);
  }
  data::item_t copy = item;
  const string_t name = copy.short_text(true, true);
  string_t out;
  // The icon leads the text as at least two hex digits, so 10 becomes {0a}. A null name is
  // replaced because %s must not receive a null pointer.
  string_t::append_format(out, "{%02x}%s", static_cast<unsigned>(icon), name.c_str() ? name.c_str() : "");
  return out;
}

string_t item_data_t::count_text() const {
  string_t out;
  // For equipment the same field holds the owner, so a count would be meaningless.
  if (item.is_equipment()) return out;
  // Three items read x3. A single one reads x1 if its unit is set and it can stack to two or more,
  // and is blank otherwise.
  if (item.count() > 1 || (item.unit && item.stack_limit() >= 2))
    string_t::append_format(out, "x%d", item.count());
  return out;
}

bool item_data_t::shortcut_allowed() const {
  const int32_t type = item.type();
  return type >= 6 && type <= 10 && identified(item);
}

std::vector<item_detail_t> item_data_t::details(int32_t mode, const item_view_t& view) const {
  std::vector<item_detail_t> out;
  if (item.id == 0) return out;
  // An unidentified item skips all of this and gets at most its balloon, so its skill and values
  // stay hidden.
  if (identified(item)) {
    const data::skill_record_t own = data::find_skill_record(item.id);
    if (item.type() == 6 && own)
      out.push_back({item_detail_t::kItemSkillPreview, kItemActionSkill, item.id, {}, 0});
    else if (!item.is_equipment() && own)
      out.push_back({item_detail_t::kSkillPreview, item.id, 0, {}, 0});

    if (view.status_viewer)
      if (auto raised = level_preview(item, view.active_player)) out.push_back(compare(*raised, 1));

    if (view.status_viewer && data::is_equipment_type(item.type())) {
      if (mode == kModeByPlace) {
        const data::item_t* worn = bag_item_of(*this);
        // The test against 0 matters because the active player is 0 when there is no io, and
        // unowned equipment would then count as worn.
        mode = worn && worn->is_equipment() && worn->owner() == view.active_player && worn->owner() != 0
                   ? kModeAsWorn
                   : kModeAsCandidate;
      }
      adjust_mode(mode);
      // A negative mode stands for levels to add: at mode -2 a level 5 item is compared as level
      // 7, and its balloon gets 2. Returning early keeps the plain balloon below from being added
      // as well. At the level cap the item is compared as an ordinary candidate.
      if (mode < 0) {
        if (item.level() < level_cap()) {
          data::item_t raised = item;
          raised.set_level(item.level() - mode);
          raised.count_or_owner = 0;
          out.push_back(compare(raised, 1));
          if (view.balloon_viewer) out.push_back({item_detail_t::kBalloon, 0, 0, item, -mode});
          return out;
        }
        mode = kModeAsCandidate;
      }
      if (mode == kModeAsCandidate) {
        // Equipment the active player may not wear gets no comparison.
        if (item.equip_check(view.active_player) == data::kItemAllowed) out.push_back(compare(item, 0));
      } else if (mode == kModeAsWorn) {
        if (const data::item_t* worn = bag_item_of(*this)) out.push_back(compare(*worn, 0));
      }
    }
  }
  if (view.balloon_viewer) out.push_back({item_detail_t::kBalloon, 0, 0, item, 0});
  return out;
}

void item_data_t::show_details(handles_t& handles, int32_t mode) const {
  if (!system) return;
  for (const item_detail_t& detail : details(mode, item_view(*system))) show_detail(*system, handles, detail);
}

// Looks for the first weapon or protector in the bag that belongs to the active player and fits
// the skill's target. The result is a changed copy; the bag is left alone.
std::optional<data::item_t> level_preview(const data::item_t& item, int32_t active_player) {
  if (active_player == 0 || item.is_equipment() || !identified(item)) return std::nullopt;
  const data::skill_record_t skill = data::find_skill_record(item.id);
  if (!skill || skill.type() != kLevelChangeSkill) return std::nullopt;
  const int32_t kind = skill.param(0);
  const int32_t target_type = kind == kTargetsWeapon      ? data::kTypeWeapon
                              : kind == kTargetsProtector ? data::kTypeProtector
                                                          : 0;
  if (target_type == 0) return std::nullopt;
  for (const data::item_t& entry : data::bag()) {
    if (!entry.is_equipment() || entry.owner() != active_player || entry.type() != target_type) continue;
    const int32_t cap = level_cap();
    // With a cap of 99, level 98 plus 5 becomes 99, and -98 minus 5 becomes -99. The cap must not
    // be negative, since clamp needs its lower bound at or below the upper.
    const int32_t level = std::clamp(entry.level() + static_cast<int32_t>(skill.amount(1)), -cap, cap);
    // Equipment already at the bound has no change to show, and the search ends here without
    // trying another entry.
    if (level == entry.level()) return std::nullopt;
    data::item_t raised = entry;
    raised.set_level(level);
    raised.count_or_owner = 0;
    return raised;
  }
  return std::nullopt;
}

void show_level_preview(system_t& system, handles_t& handles, const data::item_t& item) {
  const item_view_t view = item_view(system);
  // Tested first, which spares the search through the bag when the comparison has nowhere to
  // appear.
  if (!view.status_viewer) return;
  if (auto raised = level_preview(item, view.active_player))
    show_detail(system, handles, compare(*raised, 1));
}

item_view_t item_view(const system_t& system) {
  return {system.io ? system.io->active_player() : 0, system.status_viewer != nullptr,
          system.balloon_viewer != nullptr};
}

// Checks each viewer again, so a record whose viewer is absent is passed over without harm.
void show_detail(system_t& system, handles_t& handles, const item_detail_t& detail) {
  switch (detail.kind) {
    case item_detail_t::kItemSkillPreview:
      if (system.io)
        system.add_preview(handles, system.io->item_skill_preview(data::find_skill_record(detail.skill),
                                                                  data::find_skill_record(detail.own)));
      break;
    case item_detail_t::kSkillPreview:
      if (system.io)
        system.add_preview(handles, system.io->skill_preview(data::find_skill_record(detail.skill)));
      break;
    case item_detail_t::kCompare:
      if (system.status_viewer)
        handles.push_back(system.status_viewer->compare(&detail.item, kCompareMode, detail.value));
      break;
    case item_detail_t::kBalloon:
      if (system.balloon_viewer)
        if (auto page = item_balloon_page()(*system.balloon_viewer, detail.item, detail.value))
          handles.push_back(std::move(page));
      break;
  }
}

}  // namespace plovik::camp
