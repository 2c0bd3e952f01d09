/*
 * Answers the small questions the theft kinds ask about units, purses and skill rows, and keeps no
 * state of its own. What it changes is the thief's decision log, which is made on demand and then
 * given a number of turns to flee.
 */
#include "battle/logic/theft/theft_support.h"

#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/level_cost.h"
#include "data/script_variables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace theft_support_local {

// The index handed to flags, 4, is the distance from byte 68 to byte 72.
constexpr int kKindByte72 = 72 - 68;
constexpr uint8_t kSpecialThiefBit = 0x02;
constexpr uint32_t kTheftMoneyCapConfig = 8;
constexpr int kMoneyCapFallback = 99999999;
constexpr int32_t kFleeTurns = 10;
constexpr size_t kCostRuleOffset = 32;

}  // namespace theft_support_local
using namespace theft_support_local;

bool is_special_thief(data::unit_record_t kind) {
  return kind && (kind.flags(kKindByte72) & kSpecialThiefBit);
}

unit::enemy_unit_t* enemy_of(unit::unit_t& unit) { return dynamic_cast<unit::enemy_unit_t*>(&unit); }

ai_t* ai_of(unit::unit_t& unit) {
  // The log is made only on first need and may still be absent afterwards, so callers must test
  // the result as flee_after_theft does.
  if (!unit.ai_log) unit::decision_log_of(unit);
  return unit.ai_log.get();
}

void flee_after_theft(unit::unit_t& thief) {
  // The count is only ever raised: 3 becomes 10, while 15 stays 15.
  if (ai_t* log = ai_of(thief)) log->flee = std::max(log->flee, kFleeTurns);
}

int32_t player_money() { return data::get_ivalue(data::kMoney); }

int32_t money_cap() { return config_int(kTheftMoneyCapConfig, kMoneyCapFallback); }

skill_row_t take_row(data::skill_record_t row) {
  skill_row_t made;
  made.effect = row.type();
  for (int n = 0; n < 3; ++n) made.amounts[n] = row.int_param(n);
  return made;
}

int32_t row_amount(data::skill_record_t row, int32_t level) {
  return data::cost_rule_t::read(row.data() + kCostRuleOffset).amount(level);
}

}  // namespace plovik::battle::logic
