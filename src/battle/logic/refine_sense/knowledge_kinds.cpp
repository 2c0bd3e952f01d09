// Codes 16 and 67: giving and taking floor knowledge (the reveal words of the
// floor), the player's sight bound that comes with it, and the detector's
// verdict for the decisions.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/dungeon.h"

namespace plovik::battle::logic {
namespace knowledge_kinds_local {

enum message_id : int32_t { kMapKnown = 7, kUnitsKnown = 86, kTrapsKnown = 88 };
enum knowledge_bit : uint32_t { kKnowMap = 0x01, kKnowUnits = 0x02, kKnowTraps = 0x08 };
constexpr int32_t kForTheFloor = 2147483647;
constexpr int32_t kSightUnchanged = static_cast<int32_t>(0x80000000u);
// The reveal word the floor's lasting knowledge goes to: word 1 belongs to
// the difficulty and word 4 to the developer console; word 2 is saved.
constexpr int kPermanentWord = 2;
// The slot of status_t::passive_totals that caches the player's sight radius.
constexpr size_t kSightCache = 0;
enum verdict_t : int32_t { kDetectorUseful = 0, kDetectorUseless = 2 };

int32_t detector_message(uint32_t bits) {
  if (bits & kKnowMap) return kMapKnown;
  if (bits & kKnowTraps) return kTrapsKnown;
  if (bits & kKnowUnits) return kUnitsKnown;
  return 0;
}

void refresh_knowledge_marker(act::action_t& act, general_t& knowledge) {
  knowledge.recompute();
  act.push<act::update_marker_t>(static_cast<int32_t>(knowledge.combined()));
}

// Every hidden trap of the floor shows; the first one lit plays the sound.
void detect_hidden_traps(act::action_t& act, system_t::implement_t& battle) {
  bool first = true;
  for (const cell_index_t::entry_t& entry : battle.lowers.entries()) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    if (!trap || trap->ext) continue;
    trap->ext = true;
    act.push<act::ignite_actor_t>(trap->id(), true, first);
    first = false;
  }
}

// The player's sight radius is worked out again from the floor's new bound.
void store_sight_bound(system_t::implement_t& battle, general_t& knowledge, int32_t value,
                       participant_t* user) {
  knowledge.extra = value;
  data::status_t& status = data::status();
  status.touch();
  status.passive_totals[kSightCache] = 0;
  if (user && user->unit) battle.placed_units.push_back(user->unit);
}

}  // namespace knowledge_kinds_local
using namespace knowledge_kinds_local;

uint32_t& permanent_knowledge(general_t& knowledge) { return knowledge.word(kPermanentWord); }

bool detector_t::before_compute(participant_list_t&) {
  if (!system || !system->general) return true;
  general_t& knowledge = *system->general;
  const uint32_t bits = static_cast<uint32_t>(row.int_param(0));
  const int32_t turns = row.int_param(1);
  if (turns == kForTheFloor)
    permanent_knowledge(knowledge) |= bits;
  else
    knowledge.sources.push_back({turns, bits});
  refresh_knowledge_marker(*act, knowledge);

  const int32_t sight = row.int_param(2);
  if (sight != kSightUnchanged && sight != knowledge.extra)
    store_sight_bound(*system, knowledge, sight, user);
  if (bits & kKnowTraps) detect_hidden_traps(*act, *system);
  if (const int32_t id = detector_message(bits)) level_curse_lines::log_plain(*act, id);
  return true;
}

bool jamming_t::before_compute(participant_list_t&) {
  if (!system || !system->general) return true;
  general_t& knowledge = *system->general;
  const uint32_t bits = static_cast<uint32_t>(row.int_param(0));
  permanent_knowledge(knowledge) &= ~bits;
  for (general_t::source_t& source : knowledge.sources) source.word &= ~bits;
  std::erase_if(knowledge.sources, [](const general_t::source_t& source) { return source.word == 0; });
  refresh_knowledge_marker(*act, knowledge);
  return true;
}

int32_t detector_worth(unit::unit_t&, unit::unit_t& target, data::skill_record_t row) {
  const uint32_t bits = static_cast<uint32_t>(row.int_param(0));
  const uint32_t known =
      target.owner && target.owner->general ? permanent_knowledge(*target.owner->general) : 0u;
  return (bits & ~known) == 0 ? kDetectorUseless : kDetectorUseful;
}

}  // namespace plovik::battle::logic
