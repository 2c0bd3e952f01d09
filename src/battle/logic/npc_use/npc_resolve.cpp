// The resolution of a non-player use and of the skills chained to it, and
// what a successful use leaves in the decision log.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/rules/use.h"
#include "battle/unit/unit.h"
#include "data/random.h"
#include "data/tables.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kRequiredKind = 116;
constexpr int32_t kChainType = 50;
constexpr double kAlternativeChance = 0.5;
// Bit 0 marks the first use of a chain and bit 1 the last, so a lone use carries both (3) and a
// middle one neither (0). A chosen skill with two follow-ups resolves with 1, 0 and 2.
constexpr use_flags kChainedFollows = 1;
constexpr use_flags kAlone = 3;
constexpr use_flags kChainMiddle = 0;
constexpr use_flags kChainLast = 2;

// The skill a type-50 row of `skill` names, other than the skill itself; 0 for none.
int32_t chained_after(int32_t skill_id, data::skill_record_t record, Xorshift::xorshift_t<64>& draws) {
  for (const data::skill_record_t row : skill_rows(record)) {
    if (row.type() != kChainType) continue;
    const int32_t first = row.int_param(0);
    if (first == skill_id) continue;
    const int32_t alternative = row.int_param(1);
    // The order of the tests fixes how many draws are taken: one only when there is an alternative
    // and the first skill has a record. A draw of 0.49 gives the alternative, 0.5 the first skill.
    if (alternative != 0 && (!data::find_skill_record(first) || draws.next_real() < kAlternativeChance))
      return alternative;
    return first;
  }
  return 0;
}

// The follow-ups in order; a chain that comes round again stops there.
std::vector<data::skill_record_t> chain_of(const npc_candidate_t& chosen, Xorshift::xorshift_t<64>& draws) {
  std::vector<data::skill_record_t> chain;
  // Starting with the chosen skill also stops a chain that leads back to it: 10 naming 11 and 11
  // naming 10 yields just 11.
  std::vector<int32_t> seen = {chosen.id};
  int32_t id = chosen.id;
  data::skill_record_t record = chosen.record;
  while (true) {
    const int32_t next = chained_after(id, record, draws);
    if (next == 0 || std::find(seen.begin(), seen.end(), next) != seen.end()) break;
    const data::skill_record_t found = data::find_skill_record(next);
    if (!found) break;
    chain.push_back(found);
    seen.push_back(next);
    id = next;
    record = found;
  }
  return chain;
}

// Chained skills are aimed at the same chosen target as the first use. The arguments point at
// `orders`, `action` and the local copy of `flags`, so they must not outlive this call.
int32_t resolve_one(npc_use_state_t& s, act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                    data::skill_record_t record, use_flags flags, bool turned, bool shows) {
  use_t use(record, s.chosen_target, 0);
  resolve_args_t args;
  args.orders = &orders;
  args.act_out = &action;
  args.turned = turned;
  args.forced = shows ? 1 : 0;
  args.no_turn = s.mode == 2 ? 1 : 0;
  args.flags = &flags;
  args.warping = s.request.warping();
  args.required_mode = required_result(s.unit, record.id()) > 0 ? 1 : -1;
  return resolve_use(s.unit, use, args);
}

void remember_use(npc_use_state_t& s) {
  const npc_candidate_t& c = s.chosen;
  const uint8_t aims = skill_byte(c, 80);
  // These two bits clear the last skill even for a stubborn unit. Otherwise the id is kept if the
  // unit is stubborn or the skill is not aimed at a unit, and cleared if neither holds.
  if ((aims & kFullPattern) || (skill_byte(c, 76) & kSpecial76))
    s.log.last_skill = 0;
  else
    s.log.last_skill = ((s.unit.type & kStubbornBit) || !(aims & kAimsAtUnit)) ? c.id : 0;
  if (s.log.tracking) s.log.tracked.insert(c.id);
}

}  // namespace

int32_t required_result(unit::unit_t& unit, int32_t skill_id) {
  for (const data::passive_record_t& entry : unit.passives_of(kRequiredKind))
    if (entry.value(0) == skill_id) return 1;
  return -1;
}

int32_t resolve_chosen(npc_use_state_t& s, act::order_list_t& orders,
                       std::shared_ptr<act::action_t>& action) {
  // Compared before the facing is written, since afterwards the two would be equal; -1 means no
  // facing was picked.
  const bool turned = s.chosen_facing != -1 && s.chosen_facing != s.unit.dir;
  if (turned) s.unit.dir = s.chosen_facing;
  // The chain is read before the use so the first use knows whether one
  // follows; its draws count only once the use took place.
  Xorshift::xorshift_t<64> draws = s.log.stream2;
  const std::vector<data::skill_record_t> chain = chain_of(s.chosen, draws);
  const bool shows = (skill_byte(s.chosen, 83) & kShowsAlways) != 0;
  const int32_t result = resolve_one(s, orders, action, s.chosen.record,
                                     chain.empty() ? kAlone : kChainedFollows, turned, shows);
  // Leaving here drops the local draws and skips the log entries below.
  if (result == 0) return 0;
  s.log.stream2 = draws;
  remember_use(s);
  // Chained results are not looked at. The user's health is read again before each skill, so a
  // user brought below 1 ends the chain.
  for (size_t i = 0; i < chain.size() && s.unit.hp() >= 1.0; ++i)
    resolve_one(s, orders, action, chain[i], i + 1 == chain.size() ? kChainLast : kChainMiddle, false,
                (chain[i].flags(83 - 76) & kShowsAlways) != 0);
  // One further step on each stream per successful use, however many draws the trials took from
  // their copies.
  s.log.stream2.next();
  s.log.stream3.next();
  return result;
}

}  // namespace plovik::battle::logic
