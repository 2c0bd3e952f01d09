/*
 * Fills three list menus with skill rows: the player's skills, the devil skills and the
 * repositioning skills. A provider's list_rows makes one row per skill id, and the row looks up
 * its record once on construction; cost text, enabled state, previews and decisions work from that
 * record. Permission and use go through system->io, so a row without it is disabled and refuses a
 * decision. The first two lists also get their skills from system->io, while the repositioning
 * list scans the skill table.
 */
#include "camp/facilities/skill_menus.h"

#include "camp/balloons/balloon_viewer.h"
#include "camp/balloons/itemlike_balloon.h"
#include "camp/camp_services.h"
#include "camp/system.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/tables.h"

namespace plovik::camp {

namespace {

constexpr int32_t kSkillCaption = 171;
constexpr int32_t kCostAsText = 127;
constexpr int32_t kCostText = 231;
constexpr int32_t kDevilSuffix = 13;
// The devil cost is shown in units of this configuration integer.
constexpr uint32_t kDevilDivisorConfig = 40;
constexpr int32_t kDefaultDevilDivisor = 100;
constexpr uint8_t kFreeCostFlag = 0x02;
// A repositioning preview reaches as far as the skill's first parameter
// over this range.
constexpr int32_t kRepositionEffect = 55;
constexpr int32_t kRepositionRange = 0x220000F0;

bool valets_active() { return !data::active_valets().get().empty(); }

}  // namespace

bool is_basic_action(data::skill_record_t record) { return record && (record.flags(4) & kBasicActionBit); }
bool is_repositioning(data::skill_record_t record) { return record && (record.flags(2) & kRepositionBit); }

// Casting const away is valid only while the state behind the reference is itself not const;
// writing through the result to a truly const state would be undefined.
inputter::state_t& row_input(const inputter::state_t& input) {
  // The framework's decide owns a mutable state and hands it on read-only.
  return const_cast<inputter::state_t&>(input);
}

bool skills_cost_nothing() {
  const int32_t difficulty = get_script_var("Difficulty");
  // With difficulty 0 the test stops before the record lookup, and costs stay as they are.
  return difficulty != 0 && (data::find_difficulty_record(difficulty).flag_byte() & kFreeCostFlag);
}

string_t skill_cost_text(data::skill_record_t record, bool free_cost) {
  string_t out;
  // Free cost is tested before the text case, so a skill whose count is 127 also shows 0 while
  // costs are waived.
  if (!record || free_cost) return string_t("   0");
  if (record.count() == kCostAsText) return battle::text(0, kCostText);
  string_t::append_format(out, "   %d", static_cast<int>(record.count()));
  return out;
}

string_t devil_cost_text(data::skill_record_t record) {
  string_t out;
  if (!record || record.level_value() == 0) return out;
  // A divisor configured 0 would divide by zero: no cost text then.
  const int32_t divisor = battle::config_int(kDevilDivisorConfig, kDefaultDevilDivisor);
  if (divisor == 0) return out;
  const string_t& suffix = battle::text(0, kDevilSuffix);
  // The integer division comes first, so the cost is cut down to whole units before it is scaled:
  // with a divisor of 100, a value of 250 gives 2 and shows 200.
  string_t::append_format(out, "   %3d%s", record.level_value() / divisor * 100,
                          suffix.c_str() ? suffix.c_str() : "");
  return out;
}

// Works on a copy so that the skill table keeps its own range. Only a record of type
// kRepositionEffect is altered: a first parameter of 3 puts 3 in value12 and kRepositionRange in
// range_id. Other types come back unchanged, and an empty record gives all zero bytes.
skill_bytes_t repositioning_preview_record(data::skill_record_t record) {
  skill_bytes_t copy{};
  if (!record) return copy;
  std::copy(record.data(), record.data() + copy.size(), copy.begin());
  using L = data::skill_layout;
  if (record.type() == kRepositionEffect) {
    layout::write(copy.data(), L::value12, record.param(0));
    layout::write(copy.data(), L::range_id, kRepositionRange);
  }
  return copy;
}

// ---------------------------------------------------------------- rows

skill_row_t::skill_row_t(system_t* system, int32_t skill_id)
    : system(system), skill_id(skill_id), record(data::find_skill_record(skill_id)) {}

string_t skill_row_t::label() const { return battle::text(1, skill_id); }

// The balloon page describes the row's own record; `previewed` drives only the range preview,
// which lets a caller pass an altered copy.
void skill_row_t::show_skill(handles_t& handles, data::skill_record_t previewed) const {
  if (!system) return;
  if (system->balloon_viewer) {
    const shortcut_key_t row_key = key();
    if (auto page = balloon_skill(*system->balloon_viewer, skill_id, &row_key, record))
      handles.push_back(std::move(page));
  }
  if (previewed && system->io) system->add_preview(handles, system->io->skill_preview(previewed));
}

// The free-cost state is read once here, so a change of "Difficulty" reaches the cost column only
// when the rows are made again.
skill_menu_t::data_t::data_t(system_t* system, int32_t skill_id)
    : skill_row_t(system, skill_id), free_cost(skills_cost_nothing()) {}

shortcut_key_t skill_menu_t::data_t::key() const {
  return {is_basic_action(record) ? kBasicActionKey : skill_id, 0};
}

string_t skill_menu_t::data_t::count_text() const { return skill_cost_text(record, free_cost); }

bool skill_menu_t::data_t::enabled() const {
  return system && system->io && system->io->can_use_skill(record);
}

int32_t skill_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                     bool) const {
  return system && system->io ? system->io->use_skill(record, row_input(input)) : kRefused;
}

string_t devil_menu_t::data_t::count_text() const { return devil_cost_text(record); }

bool devil_menu_t::data_t::enabled() const {
  // `usable` is fixed when the row is made, from the flag listed with the skill, while
  // can_use_devil_skill is asked on each call.
  return usable && system && system->io && system->io->can_use_devil_skill(record);
}

int32_t devil_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                     bool) const {
  return system && system->io ? system->io->use_devil_skill(record, row_input(input)) : kRefused;
}

bool repos_menu_t::data_t::enabled() const {
  // Needs at least one active valet on top of the check an ordinary skill row makes.
  return valets_active() && system && system->io && system->io->can_use_skill(record);
}

void repos_menu_t::data_t::on_cursor(handles_t& handles) const {
  if (!record) return show_skill(handles, record);
  // The preview reads the copy only while it is being made.
  const skill_bytes_t copy = repositioning_preview_record(record);
  show_skill(handles, data::skill_record_t(copy.data()));
}

int32_t repos_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& input,
                                     bool) const {
  return system && system->io ? system->io->use_skill(record, row_input(input)) : kRefused;
}

// ---------------------------------------------------------------- providers

int32_t skill_plugin_t::initial_row() {
  // The starting row is handed out once: with initial 3 the first call returns 3 and later ones
  // -1, unless it is set again.
  const int32_t row = initial;
  initial = -1;
  return row;
}

string_t skill_menu_t::plugin_t::title() { return battle::text(0, kSkillCommand); }
string_t skill_menu_t::plugin_t::caption() { return battle::text(0, kSkillCaption); }

void skill_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  if (!system || !system->io) return;
  skill_list_t skills;
  system->io->player_skills(skills);
  for (const skill_entry_t& entry : skills) add_row(widget, std::make_unique<data_t>(system, entry.skill));
}

string_t devil_menu_t::plugin_t::title() { return battle::text(0, kDevilCommand); }
string_t devil_menu_t::plugin_t::caption() { return battle::text(0, kSkillCaption); }

void devil_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  if (!system || !system->io) return;
  skill_list_t skills;
  system->io->devil_skills(skills);
  for (const skill_entry_t& entry : skills)
    add_row(widget, std::make_unique<data_t>(system, entry.skill, entry.flag != 0));
}

string_t repos_menu_t::plugin_t::title() { return battle::text(0, kReposCommand); }

void repos_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  // Rows come from the table, not from what the player has, so a repositioning skill that cannot
  // be used still appears, as a disabled row.
  for (data::skill_record_t record : data::records<data::skill_record_t>(data::table_id::skill))
    if (is_repositioning(record)) add_row(widget, std::make_unique<data_t>(system, record.id()));
}

}  // namespace plovik::camp
