/*
 * Turns a skill row into the movement kind its effect code asks for, and connects this folder to
 * the decisions. The factory gives null for an empty row or an unknown code. Registration sets
 * evaluators for knocking back and swapping only, and places valet_destinations in the rules table
 * so that callers can ask for the cells without running the effect.
 */
#include "battle/logic/movement/movement_kinds.h"

#include <memory>

#include "battle/logic/helpers/evaluation_dispatch.h"

namespace plovik::battle::logic {
namespace {
enum : int32_t { kDash = 20, kKnockback = 21, kSwap = 49, kWalk = 51, kReposValet = 55 };
}  // namespace

kind_ptr make_movement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                            data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kDash:
      return std::make_unique<dash_t>(act, user, use, row, item);
    case kKnockback:
      return std::make_unique<knockback_t>(act, user, use, row, item);
    case kSwap:
      return std::make_unique<swap_t>(act, user, use, row, item);
    case kWalk:
      return std::make_unique<walk_t>(act, user, use, row, item);
    case kReposValet:
      return std::make_unique<repos_valet_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

void register_movement(rules_table_t& rules) {
  set_evaluator(kKnockback, &knockback_worth);
  set_evaluator(kSwap, &swap_worth);
  // Captures nothing, so the stored entry depends on no object's lifetime.
  rules.repos_valet_destinations = [](const skill_row_t& request, std::vector<cell_t>& destinations,
                                      unit::unit_t& user) {
    return valet_destinations(request, destinations, user);
  };
}

}  // namespace plovik::battle::logic
