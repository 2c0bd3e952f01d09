/*
 * Lays out the status panel in two text lists that are rebuilt separately: the header with name,
 * level and extra line, and the block of stats and equipment. The constructor draws nothing, so
 * refresh must be called once to fill the panel and to subscribe it to player switches; after that
 * a switch refreshes it. A comparison saves a finished status in an entry owned by the caller's
 * handle, and the stat block shows the newest entry still alive, or the plain status when there is
 * none. Advance watches for handles that have been dropped.
 */
#include "camp/viewers/status_viewer.h"

#include <array>
#include <utility>

#include "camp/camp_services.h"
#include "camp/facilities/facilitator.h"
#include "data/battle/btText.h"
#include "data/bt_image.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "widget/draw_helpers.h"
#include "widget/font_text.h"
#include "widget/table_icons.h"

namespace plovik::camp {

namespace {

constexpr float L = status_viewer_t::kLineHeight;
constexpr float kValueX = 110;
constexpr float kArrowX = 140;
constexpr float kNewValueX = 200;
constexpr float kExtraNameX = 2.25f * L;
// Rows: the header, then the stats, then half a line down the equipment.
constexpr float kHeaderY[3] = {10, 10 + L, 10 + 2 * L};
// With a line of 24 the stats start at 94, the equipment at 202 and the extra line at 286.
constexpr float kStatY = 3 * L + 10 + L / 2;
constexpr float kEquipmentY = kStatY + 4 * L + L / 2;
constexpr float kExtraY = 11 * L + 10 + L / 2;

// Texts of group 0.
constexpr int32_t kNameText = 320;
constexpr int32_t kLevelText = 321;
constexpr int32_t kBestLevelText = 322;
constexpr int32_t kNextLevelText = 323;
constexpr int32_t kStatText = 327;  // 327 to 330
constexpr int32_t kHiddenValueText = 31;
constexpr int32_t kArrowText = 20;
constexpr int32_t kExtraText = 185;
constexpr int32_t kExtraOtherText = 145;
constexpr int32_t kBareSlotText = 146;

// A difficulty whose flag has this bit shows the best level only when it
// differs from the level.
constexpr uint8_t kBestLevelWhenDifferent = 0x08;
constexpr int32_t kUnitIconBase = 0x21100000;
constexpr std::array<int32_t, 5> kBareWeaponIcons = {0x21000020, 0x21000021, 0x21000022, 0x21000023,
                                                     0x21000024};
constexpr int32_t kBareProtectorIcon = 0x21000030;
constexpr int32_t kBareAccessoryIcon = 0x21000040;

// The comparison counter; a new panel starts it again.
int32_t g_comparison_key = 0;

float nearest(double value) { return static_cast<float>(widget::round_even(value)); }

// The lowest set bit among the five wins: flags of 0x06 give the icon at index 1. A missing record
// or no matching bit gives 0.
int32_t bare_weapon_icon(int32_t unit_id) {
  const data::unit_record_t unit = data::find_unit_record(unit_id);
  if (!unit) return 0;
  const uint8_t flags = unit.bare_weapon_flags();
  for (size_t bit = 0; bit < kBareWeaponIcons.size(); ++bit)
    if (flags & (1u << bit)) return kBareWeaponIcons[bit];
  return 0;
}

uint32_t colour_of_sign(int32_t sign) {
  if (sign > 0) return status_viewer_t::kBetterColour;
  if (sign < 0) return status_viewer_t::kWorseColour;
  return 0;
}

}  // namespace

// Both values must be non-zero. The same test decides the panel's height and whether refresh
// writes the line, so the two must keep using it together.
bool status_viewer_t::extra_line_due() {
  const std::vector<int32_t>& values = data::ivalues();
  return values.size() > data::kPassiveOverrideWhen && values[data::kPassiveOverrideWhen] != 0 &&
         values[data::kPassiveOverrideUnit] != 0;
}

namespace {

// The panel ends a margin below its last line (the extra line when it is
// due, else the third equipment line), as far as the first line stands below
// its top: every line's glyphs stay inside the frame.
widget::rect_t panel_rect() {
  // Without the extra line the last row is 202 + 48 = 250 and the bottom 250 + 24 + 10 + 205 =
  // 489; with it the bottom is 525.
  const float last_line = status_viewer_t::extra_line_due() ? kExtraY : kEquipmentY + 2 * L;
  return {status_viewer_t::kLeft, status_viewer_t::kTop, status_viewer_t::kRight,
          nearest(last_line + L + kHeaderY[0] + status_viewer_t::kTop)};
}

// Runs while the first base is being initialised, before the panel base exists, so it takes the
// system as an argument instead of using the member. Without an io the list is empty.
std::vector<int32_t> party_states_of(system_t& system) {
  std::vector<int32_t> states;
  if (system.io) system.io->party_states(states);
  return states;
}

}  // namespace

status_viewer_t::status_viewer_t(const std::shared_ptr<status_viewer_t>& self, system_t& system)
    : detail::status_viewer_t{party_states_of(system)}, base_status_viewer_t(self, system, panel_rect()) {
  order = 0;
  icon_sheet = make_table_icon_sheet();
  g_comparison_key = 0;
  system.advancers->add(std::shared_ptr<advancer::node_t>(self));
}

status_viewer_t::~status_viewer_t() = default;

// The constructor copes without an io, but this does not: refresh and compare need one to be set.
io_t& status_viewer_t::io() const { return *system->io; }

void status_viewer_t::refresh() {
  const int32_t difficulty = get_script_var("Difficulty");
  const data::difficulty_record_t record = data::find_difficulty_record(difficulty);
  if (first_refresh) {
    // Guarded so that the panel subscribes once; subscribing on each refresh would make a single
    // player switch rebuild it several times.
    first_refresh = false;
    auto me = std::static_pointer_cast<status_viewer_t>(shared_from_this());
    system->switch_listeners.push_back(std::shared_ptr<on_switch_player_t>(me));
  }

  // The old texts stay drawn until the new ones exist.
  texts_t old = std::move(header_widgets);
  header_widgets.clear();

  level_info_t info;
  io().player_level_info(info);
  auto name = left_battle_format(header_widgets, {0, kHeaderY[0]}, kNameText, "is",
                                 GetImageTableValue((info.unit_id & 0xFFFFF) | kUnitIconBase),
                                 battle::text(1, info.unit_id).c_str());
  name->set_draw_flags(name->draw_flags | kIconCodesFlag);
  name->set_icon_sheet(icon_sheet);
  if (difficulty != 0 && record && !record.name().empty()) {
    // A string view need not end in a null character, so the name is copied by length before c_str
    // is taken.
    const std::string_view label = record.name();
    right_string(header_widgets, {width, kHeaderY[0]},
                 string_t(label.data(), static_cast<int32_t>(label.size())).c_str());
  }

  left_battle_text(header_widgets, {0, kHeaderY[1]}, kLevelText);
  right_number(header_widgets, {kValueX, kHeaderY[1]}, info.level);
  const bool camp = system->facilitator && system->facilitator->from_script;
  const bool only_when_different = record && (record.flag_byte() & kBestLevelWhenDifferent);
  // With the flag bit set, a level of 20 and a best level of 20 show no best level, while 20 and
  // 35 do. The text starts at kValueX, where the level number ends, so the two stand side by side.
  if (camp && (!only_when_different || (info.best_level != 0 && info.best_level != info.level)))
    left_battle_format(header_widgets, {kValueX, kHeaderY[1]}, kBestLevelText, "i", info.best_level);
  right_battle_format(header_widgets, {width, kHeaderY[2]}, kNextLevelText, "i", info.remaining);

  if (extra_line_due()) {
    const float y = kExtraY;
    left_battle_text(header_widgets, {0, y}, kExtraText);
    const std::vector<int32_t>& values = data::ivalues();
    // The unit's name appears for the player the override belongs to; the others get the
    // substitute text.
    if (values[data::kPassiveOverrideWhen] == io().active_player())
      left_string(header_widgets, {kExtraNameX, y}, battle::text(1, values[data::kPassiveOverrideUnit]));
    else
      left_battle_text(header_widgets, {kExtraNameX, y}, kExtraOtherText);
  }

  rebuild_stats();
}

// Draws from the newest live comparison if there is one and asks io for the plain status
// otherwise. A comparison is a snapshot, so redrawing it does not compute its numbers again.
void status_viewer_t::rebuild_stats() {
  while (!comparisons.empty() && comparisons.back().expired()) comparisons.pop_back();
  std::shared_ptr<equipment_t> newest = comparisons.empty() ? nullptr : comparisons.back().lock();
  if (newest) shown_key = newest->key;

  texts_t old = std::move(stat_widgets);
  stat_widgets.clear();

  status_display_t plain;
  if (!newest) io().player_status(plain, nullptr, 0, 0);
  // Refers into the entry itself, so newest must stay locked until the method ends even if the
  // caller's handle goes.
  const status_display_t& status = newest ? newest->status : plain;
  const bool ready = io().is_ready();

  for (int i = 0; i < 4; ++i) {
    const float y = kStatY + L * static_cast<float>(i);
    left_battle_text(stat_widgets, {0, y}, kStatText + i);
    // While io is not ready the stats show a placeholder without arrows, but the equipment lines
    // below are still drawn.
    if (!ready) {
      right_battle_text(stat_widgets, {kValueX, y}, kHiddenValueText);
      continue;
    }
    right_number(stat_widgets, {kValueX, y}, status.stats[i]);
    const int32_t difference = status.differences[i];
    if (difference == 0) continue;
    const uint32_t colour = difference > 0 ? kBetterColour : kWorseColour;
    right_format(stat_widgets, {kArrowX, y}, "[%06x]%s", colour, battle::text(0, kArrowText).c_str());
    // The saved stat is the old value: 40 with a difference of -5 reads 40, an arrow, then 35 in
    // the worse colour.
    right_format(stat_widgets, {kNewValueX, y}, "[%06x]%d", colour, status.stats[i] + difference);
  }

  // Same order as worn below, because both are indexed by the equipment row.
  const std::array<int32_t, 3> bare = {bare_weapon_icon(io().active_player()), kBareProtectorIcon,
                                       kBareAccessoryIcon};
  const std::array<const string_t*, 3> worn = {&status.weapon, &status.protector, &status.accessory};
  for (size_t j = 0; j < worn.size(); ++j) {
    const D3DXVECTOR2 at(0, kEquipmentY + L * static_cast<float>(j));
    text_ptr line = worn[j]->empty() ? left_battle_format(stat_widgets, at, kBareSlotText, "i",
                                                          GetImageTableValue(bare[j]))
                                     : left_string(stat_widgets, at, *worn[j]);
    line->set_draw_flags(line->draw_flags | kIconCodesFlag);
    line->set_icon_sheet(icon_sheet);
  }
}

// The status is computed before the entry is queued, so the rebuild finds it complete. The key
// comes from a counter that starts again with a new panel; the first is 1 and differs from the
// initial shown_key of 0.
std::shared_ptr<void> status_viewer_t::compare(const data::item_t* candidate, uint8_t mode, int32_t sign) {
  while (!comparisons.empty() && comparisons.front().expired()) comparisons.pop_front();
  while (!comparisons.empty() && comparisons.back().expired()) comparisons.pop_back();
  auto entry = std::make_shared<equipment_t>();
  entry->key = ++g_comparison_key;
  io().player_status(entry->status, candidate, mode, static_cast<int32_t>(colour_of_sign(sign)));
  comparisons.push_back(entry);
  rebuild_stats();
  return entry;
}

// The player argument is not needed, since refresh asks io for the active player.
void status_viewer_t::on_switch_player(int32_t) { refresh(); }

// Handles the end of comparisons, as compare draws new ones at once. When the last one is gone,
// one rebuild brings back the plain status, and the empty queue then stops further work.
void status_viewer_t::advance(const inputter::state_t& state) {
  if (!state.running || comparisons.empty()) return;
  while (!comparisons.empty() && comparisons.back().expired()) comparisons.pop_back();
  if (comparisons.empty()) {
    rebuild_stats();
    return;
  }
  // A different key means that the shown comparison has ended and an older one is the newest
  // again.
  auto newest = comparisons.back().lock();
  if (newest && newest->key != shown_key) rebuild_stats();
}

}  // namespace plovik::camp
