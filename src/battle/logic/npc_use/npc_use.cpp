// The non-player use: the candidate skills, their order, the trials and the
// resolution, each step in a file of its own.
#include "battle/logic/npc_use/npc_use.h"

#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

int32_t run_npc_use(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                    unit::unit_t& target, int32_t mode, warpable_t& request, bool blind) {
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  ai_t* log = npc ? npc_log(unit) : nullptr;
  if (!log) return 0;
  if (request.active() && !request.due(unit)) return 0;

  npc_use_state_t s{*npc, *log, target, mode, request, blind};
  s.filter_draws = log->stream2;
  s.order_draws = log->stream2;
  s.accept_draws = log->stream3;

  gather_candidates(s);
  choose_opening(s);
  filter_by_passives(s);
  if (!reach_allows(s)) return 0;
  expand_families(s);
  order_candidates(s);
  forget_repetition(s);
  choose_facings(s);
  if (!run_trials(s)) return 0;
  return resolve_chosen(s, orders, action);
}

}  // namespace plovik::battle::logic
