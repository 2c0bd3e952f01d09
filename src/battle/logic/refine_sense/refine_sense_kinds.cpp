// The factory entry of codes 14 to 19 and 67, the retreat, the allies' areas
// the walking kind steers by, and the detector's verdict for the decisions.
#include "battle/logic/refine_sense/refine_sense_kinds.h"

#include <memory>

#include "battle/display_token.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"

namespace plovik::battle::logic {
namespace refine_sense_local {

// Turns a row's effect code into the object that carries the effect out, and registers the
// detector's verdict under its code for the decisions. It also holds the retreat, which sets the
// battle result and ties the floor's controller to the act through a display token, and a lookup
// of the areas of units with ally flags. A code handled here needs both a constant and a case in
// the factory.
enum effect_code : int32_t {
  kRefineCode = 14,
  kAppendCode = 15,
  kDetectorCode = 16,
  kRetreatCode = 17,
  kCremationCode = 18,
  kRemoveCode = 19,
  kJammingCode = 67,
};
constexpr int32_t kNoResult = -1;
constexpr int32_t kRetreated = 1;

}  // namespace refine_sense_local
using namespace refine_sense_local;

bool retreat_t::before_compute(participant_list_t&) {
  // A result already set is kept, so a retreat cannot overwrite an earlier outcome.
  if (data::result().result == kNoResult) data::result_section().for_write().result = kRetreated;
  // The floor's controller waits until the act has shown the retreat.
  act::node_ptr token = new_display_token();
  if (system)
    if (const std::shared_ptr<main_t> controller = system->main_controller())
      controller->modals.push_back(token);
  // The controller and the act share the same token, so the controller gets its copy before
  // std::move gives this one away.
  act->push<act::discard_object_t<7>>(std::move(token));
  return true;
}

// A rule without a system gives an empty map, and null unit entries are passed over.
std::map<unit::unit_id_t, h_rect_t<int>> ally_areas(const action_t& rule) {
  std::map<unit::unit_id_t, h_rect_t<int>> areas;
  if (!rule.system) return areas;
  for (const auto& [id, unit] : rule.system->units)
    if (unit && ally_flags(*unit) != 0) areas.emplace(id, unit->area());
  return areas;
}

// An empty row or an unlisted code gives null, so callers must test the result before using it.
kind_ptr make_refine_sense_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kRefineCode:
      return std::make_unique<refine_t>(act, user, use, row, item);
    case kAppendCode:
      return std::make_unique<append_t>(act, user, use, row, item);
    case kDetectorCode:
      return std::make_unique<detector_t>(act, user, use, row, item);
    case kRetreatCode:
      return std::make_unique<retreat_t>(act, user, use, row, item);
    case kCremationCode:
      return std::make_unique<cremation_t>(act, user, use, row, item);
    case kRemoveCode:
      return std::make_unique<remove_t>(act, user, use, row, item);
    case kJammingCode:
      return std::make_unique<jamming_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

void register_refine_sense(rules_table_t&) { set_evaluator(kDetectorCode, &detector_worth); }

}  // namespace plovik::battle::logic
