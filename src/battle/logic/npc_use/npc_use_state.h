// The working state of one non-player use attempt, shared by its steps: the
// candidate skills, the stream copies the attempt draws from, the facings to
// try and what the trials chose.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/rules_link.h"
#include "battle/unit/npc_unit.h"
#include "data/random.h"
#include "data/records.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// One candidate skill: its id, its weight (a percentage), its first row
// (whose flags and type describe the skill) and the record a use resolves.
struct npc_candidate_t {
  int32_t id = 0;
  float weight = 0.0f;
  data::skill_record_t skill;
  data::skill_record_t record;
};
npc_candidate_t make_candidate(int32_t id, float weight);
using npc_candidates_t = std::vector<npc_candidate_t>;

struct npc_use_state_t {
  npc_use_state_t(unit::npc_unit_t& unit, ai_t& log, unit::unit_t& target, int32_t mode, warpable_t& request,
                  bool blind)
      : unit(unit), log(log), target(target), mode(mode), request(request), blind(blind) {}

  unit::npc_unit_t& unit;
  ai_t& log;
  unit::unit_t& target;
  int32_t mode = 0;
  warpable_t& request;
  bool blind = false;

  npc_candidates_t candidates;
  int32_t reach_radius = 0;
  int32_t preferred = 0;  // the opening skill, 0 for none
  std::vector<int32_t> facings;
  // Copies: the filters' draws, the order's (and the facings', the
  // forgetting's, the row filters'), and the acceptance draws.
  Xorshift::xorshift_t<64> filter_draws;
  Xorshift::xorshift_t<64> order_draws;
  Xorshift::xorshift_t<64> accept_draws;

  // The verdicts of this decision, one memo per effect row.
  std::map<const uint8_t*, judge_memo_t> memos;

  // What the trials chose.
  npc_candidate_t chosen;
  int32_t chosen_facing = -1;
  std::shared_ptr<unit::unit_t> chosen_target;
};

// Unit record flags read here (the race's word at +68).
inline constexpr uint32_t kActsWithoutReach = 0x4000;
inline constexpr uint32_t kExpandsFamilies = 0x8000;
inline constexpr uint32_t kNotCountedOnSide = 0x00020000;
// The type-word bit that keeps the last skill and strengthens the opening turns.
inline constexpr uint32_t kStubbornBit = 0x200;
// The turns (from 0) on which the opening rules apply.
inline constexpr int32_t kOpeningTurns = 2;
// Bits of the skill's flag bytes read by several steps.
inline constexpr uint8_t kAimsAtArea = 0x10;   // byte 80 bit 4
inline constexpr uint8_t kAimsAtUnit = 0x20;   // byte 80 bit 5
inline constexpr uint8_t kFullPattern = 0x80;  // byte 80 bit 7
inline constexpr uint8_t kSpecial76 = 0x40;    // byte 76 bit 6
inline constexpr uint8_t kShowsAlways = 0x40;  // byte 83 bit 6

// A flag byte (76 to 83) of the skill's first row.
inline uint8_t skill_byte(const npc_candidate_t& c, int byte) {
  return c.skill ? c.skill.flags(byte - 76) : uint8_t{0};
}
inline uint32_t race_flags(const unit::unit_t& unit) { return unit.race ? unit.race.item_flags() : 0u; }
// Removes every candidate of the id; whether any went.
bool drop_skill(npc_candidates_t& list, int32_t id);
bool has_skill(const npc_candidates_t& list, int32_t id);

// ---- The steps, in the order run_npc_use takes them ----
// The skill list (only what a position request can warp with) and the reach radius.
void gather_candidates(npc_use_state_t& s);
// The kind-98 opening skill on the first two turns.
void choose_opening(npc_use_state_t& s);
// The passive filters 117, 87, 122, the follow rule, 118.
void filter_by_passives(npc_use_state_t& s);
// Whether anything is within reach; true when the test does not apply.
bool reach_allows(npc_use_state_t& s);
void expand_families(npc_use_state_t& s);
void order_candidates(npc_use_state_t& s);
void forget_repetition(npc_use_state_t& s);
void choose_facings(npc_use_state_t& s);
// The trials: true with `chosen`, its facing and target set.
bool run_trials(npc_use_state_t& s);
// For one usable candidate: the first facing whose narrowed target rows keep
// one, and the target the choosers pick there.
bool aim_candidate(npc_use_state_t& s, const npc_candidate_t& candidate);
// The kind-116 result of the skill: +1 when an entry names it, else -1.
int32_t required_result(unit::unit_t& unit, int32_t skill_id);
// The resolution of the chosen use and its chained skills; the resolution's result.
int32_t resolve_chosen(npc_use_state_t& s, act::order_list_t& orders, std::shared_ptr<act::action_t>& action);

}  // namespace plovik::battle::logic
