// The order a non-player use tries its candidates and facings in, and the
// rule against using the same skill twice running.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/random.h"

namespace plovik::battle::logic {

namespace {

// Settles the order of candidates and facings and drops the skill used last. The three functions
// share s.order_draws, so changing their call order changes the random results.
constexpr double kForgetChance = 0.2;
constexpr int32_t kDirections = 8;

}  // namespace

void order_candidates(npc_use_state_t& s) {
  // The remainder is read from the stream's state without drawing: 0 keeps the order, 2 reverses
  // it, 1 and 3 shuffle.
  switch (s.order_draws.high % 4) {
    case 0:
      break;
    case 2:
      std::reverse(s.candidates.begin(), s.candidates.end());
      break;
    default:
      Xorshift::shuffle(s.candidates, s.order_draws);
      break;
  }
}

void forget_repetition(npc_use_state_t& s) {
  if (s.candidates.size() < 2 || s.log.last_skill == 0) return;
  drop_skill(s.candidates, s.log.last_skill);
  if (s.unit.type & kStubbornBit) return;
  // The skill is already dropped for this use; forgetting it only lets it back in next time.
  if (s.order_draws.next_real() < kForgetChance) s.log.last_skill = 0;
}

void choose_facings(npc_use_state_t& s) {
  s.facings.clear();
  if (s.request.active()) {
    s.facings.push_back(s.request.to.facing);
    return;
  }
  if (s.blind) {
    s.facings.push_back(s.unit.dir);
    return;
  }
  for (int32_t d = 0; d < kDirections; ++d) s.facings.push_back(d);
  Xorshift::shuffle(s.facings, s.order_draws);
  if (ally_flags(s.unit)) {
    const auto own = std::find(s.facings.begin(), s.facings.end(), s.unit.dir);
    // Only the unit's own facing moves: 3, 5, 1 with own facing 1 becomes 1, 3, 5.
    if (own != s.facings.end()) std::rotate(s.facings.begin(), own, own + 1);
  }
}

}  // namespace plovik::battle::logic
