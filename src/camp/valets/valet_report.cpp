/*
 * Works out what a change did to a valet and tells the player. A caller stores a snapshot in the
 * record before the change; `report_valet_change` takes a second one afterwards, has
 * `valet_change_text` compare the two, and opens a notice if any text results. The snapshot must
 * therefore be taken before the data is touched, or the two are equal and nothing is told.
 */
#include "camp/valets/valet_report.h"

#include <algorithm>
#include <numeric>

#include "battle/battle_screen.h"
#include "camp/system.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/valet.h"
#include "data/youkon.h"

namespace plovik::camp {

namespace {

// Group 0 texts of the report.
constexpr int32_t kYoukonGained = 209;
constexpr int32_t kYoukonReturned = 210;
constexpr int32_t kLevelRose = 234;
constexpr int32_t kRankRose = 235;
constexpr int32_t kNewLevel = 236;
constexpr int32_t kAbilityUnlocked = 237;
constexpr int32_t kSkillLearned = 238;

// The group 1 list naming what youkon value `value` of kind `kind` unlocks.
constexpr int32_t ability_id(int32_t kind, int32_t value) {
  // Kind 2 with value 5 gives 0x2C010205. A value must fit in 8 bits, or it would run into the
  // bits of the kind.
  return static_cast<int32_t>(0x2C000000u | 0x10000u | (static_cast<uint32_t>(kind) << 8) |
                              static_cast<uint32_t>(value));
}

int32_t sum(const std::array<int32_t, 4>& values) { return std::accumulate(values.begin(), values.end(), 0); }

bool has_valid_skill(const data::master_list_t& masters, int32_t skill) {
  return std::any_of(masters.begin(), masters.end(),
                     [skill](const data::master_grant_t& g) { return g.flag && g.entry.skill() == skill; });
}

std::string formatted(int32_t id, std::string_view classes, auto... args) {
  return battle::format_text(battle::text(0, id), classes, args...).to_std_string();
}

}  // namespace

valet_snapshot::valet_snapshot(int32_t valet) {
  const data::valet_map_t& map = data::valets();
  if (auto it = map.find(valet); it != map.end()) level = it->second.level;
  const data::id_map_t& ranks = data::youriki_ranks().get();
  if (auto it = ranks.find(valet); it != ranks.end()) rank = it->second;
  // Needs the level and rank found above, so it must follow both lookups. A valet missing from a
  // map goes in with 0 there.
  masters = data::master_levels(valet, level, rank);
  youkon = data::valet_youkon_values(valet);
}

std::string valet_change_text(int32_t valet, const valet_snapshot& before, const valet_snapshot& after) {
  std::vector<int32_t> messages;
  if (before.rank < after.rank) messages.push_back(kRankRose);
  const int32_t had = sum(before.youkon);
  const int32_t has = sum(after.youkon);
  // Compares totals: 3 to 5 is a gain and 3 to 0 a return, while 3 to 1 gives no message.
  if (had < has)
    messages.push_back(kYoukonGained);
  else if (had >= 1 && has == 0)
    messages.push_back(kYoukonReturned);
  if (before.level < after.level) messages.push_back(kLevelRose);

  std::vector<std::string> extra;
  if (before.level < after.level) extra.push_back(formatted(kNewLevel, "i", after.level));
  // Each value passed gets its own line: going from 2 to 4 looks up 3 and 4. Kind 0 counts in the
  // totals above but has no abilities looked up. A kind that fell or stayed the same runs no pass.
  for (int32_t kind = 1; kind <= 3; ++kind)
    for (int32_t value = before.youkon[kind] + 1; value <= after.youkon[kind]; ++value) {
      const string_t& ability = battle::text_item(1, ability_id(kind, value), 1);
      if (!ability.empty()) extra.push_back(formatted(kAbilityUnlocked, "s", ability.c_str()));
    }
  for (const data::master_grant_t& grant : after.masters) {
    const int32_t skill = grant.entry.skill();
    // A skill counts as known only if its earlier grant had the flag set, so a grant whose flag
    // has just become set is reported as learned.
    if (!grant.flag || has_valid_skill(before.masters, skill)) continue;
    extra.push_back(formatted(kSkillLearned, "s", battle::text(1, skill).c_str()));
  }

  if (messages.empty() && extra.empty()) return {};
  const std::string name = battle::text(1, valet).to_std_string();
  std::string text;
  for (int32_t id : messages) text += formatted(id, "s", name.c_str()) + "\n";
  if (!extra.empty()) {
    text += "\n";
    for (const std::string& line : extra) text += line + "\n";
  }
  return text;
}

std::shared_ptr<void> report_valet_change(valet_change_t& record, double delay, system_t& system,
                                          std::function<void()> done) {
  const std::string text = valet_change_text(record.valet, record.before, valet_snapshot(record.valet));
  if (text.empty()) {
    record.handles.clear();
    if (done) done();
    return {};
  }
  // `done` is moved from here on, so only `completion` may be used below.
  Interface::interface_t::completion_t completion = std::move(done);
  if (!record.handles.empty()) {
    // The notice's completion takes over the handles, so they outlast the record.
    completion = [handles = std::move(record.handles), done = std::move(completion)]() mutable {
      // The viewers go only once the notice has closed.
      if (done) done();
      handles.clear();
    };
    record.handles.clear();
  }
  return Interface::open_notice(&system, text, std::move(completion), delay);
}

}  // namespace plovik::camp
