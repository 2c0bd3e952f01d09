// Whether a skill that carries usage data is worth using now: by the user's
// health, the party's distance, the friendly units and the floor's traps.
#include <cstdint>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/npc_use/npc_use.h"
#include "battle/logic/support/param_lookup.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/queries.h"
#include "data/random.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kUsageRateCode = 65;

double player_distance(unit::unit_t& user) {
  const auto player = user.owner ? user.owner->player() : nullptr;
  const int32_t distance = player ? grid_distance(player->area(), user.area()) : 0;
  // Clamped because the caller casts the distance to size_t, where a negative one would become a
  // huge index.
  return distance < 0 ? 0 : distance;
}

}  // namespace

int32_t usage_rate_worth(unit::unit_t& user, unit::unit_t&, data::skill_record_t row, int32_t previous) {
  if (previous != 0) return previous == 1 ? 0 : 1;
  const pdlValue* rate = data::param_entry(row.id()).find("usage-rate");
  if (!rate || !rate->is_object()) return 0;
  ai_t* log = npc_log(user);
  if (!log) return 0;
  Xorshift::xorshift_t<64> draws = log->stream2;
  // The copy is taken before this step, and the user's stream moves by one however many draws the
  // tests below take, even none.
  log->stream2.next();

  const double life = param_at_or_next(*rate, "life", 0.0, 0);
  const double maximum = user.max_hp() < 1.0 ? 1.0 : user.max_hp();
  // With life 0.5, a user at 60 of 100 health returns 1 here, before any draw.
  if (life > 0.0 && life <= user.hp() / maximum) return 1;

  const double distance =
      param_at_or_next(*rate, "distance", 1.0, static_cast<size_t>(player_distance(user)));
  const double friendly = param_at_or_next(*rate, "friendly-unit", 0.0, living_side_count(user));
  if (friendly > 0.0) {
    // The product is the chance of answering 0: 0.5 times 0.6 answers 0 for a draw below 0.3. From
    // 1 up no draw is needed.
    const double product = friendly * distance;
    if (product >= 1.0) return 0;
    if (product > 0.0 && product > draws.next_real()) return 0;
  }
  const double traps = param_at_or_next(*rate, "trap", 0.0, warp_trap_count(user, false));
  // The sense turns round: here the product is the chance to go on, so with 0.3 a draw of 0.3 or
  // more answers 0.
  if (traps > 0.0 && traps * distance < 1.0 && traps * distance <= draws.next_real()) return 0;

  const double ignited = param_at_or_next(*rate, "ignited-trap", 0.0, warp_trap_count(user, true));
  if (ignited <= 0.0) return 1;
  // Again the chance of answering 0, as for friendly units.
  const double product = ignited * distance;
  if (product >= 1.0) return 0;
  return product > draws.next_real() ? 0 : 1;
}

void register_npc_use() {
  register_evaluation_walks();
  set_full_evaluator(kUsageRateCode, &usage_rate_worth);
}

}  // namespace plovik::battle::logic
