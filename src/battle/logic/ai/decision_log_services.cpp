// The rules-table entries answered by the units' decision logs.
#include "battle/logic/ai/decision_log_services.h"

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_save.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_init.h"
#include "plib/pdl.h"

namespace plovik::battle::logic {

// The player test comes first, then the npc cast, and a unit that is neither gets the plain log.
// Only the npc's log takes anything from the unit: its seeds and type.
std::shared_ptr<void> make_decision_log(unit::unit_t& unit) {
  if (unit.is_player()) return std::make_shared<pc_t>();
  if (dynamic_cast<unit::npc_unit_t*>(&unit)) return ai_t::create(unit.seeds, unit.type);
  return std::make_shared<log_t>();
}

void register_decision_log_services(rules_table_t& rules) {
  rules.decision_log_of = &make_decision_log;
  rules.write_logs = [](unit::unit_t& unit, void* saved) {
    save_decision_logs(*static_cast<pdlWriter*>(saved), unit.pc_log.get(), unit.ai_log.get());
  };
  // Both pointers arrive untyped, so the caller must pass a pdlValue and a unit_init_t. No clock
  // is given, so the restore reads the installed one.
  rules.read_logs = [](const void* saved, void* init) {
    decision_logs_t logs = load_decision_logs(*static_cast<const pdlValue*>(saved));
    auto& out = *static_cast<unit::unit_init_t*>(init);
    out.plain_log = std::move(logs.plain);
    out.ai_log = std::move(logs.ai);
    out.pc_log = std::move(logs.pc);
  };
  rules.shuffle_ai_engines = [](unit::unit_t& unit,
                                const std::function<void(Xorshift::xorshift_t<64> & engine)>& advance) {
    // Called before ai_log is read and its result dropped; the lines below need the typed pointer
    // held by the unit.
    unit::decision_log_of(unit);
    ai_t* log = unit.ai_log.get();
    if (!log) return;
    for (size_t k = 0; k < 4; ++k) advance(log->stream(k));
    if (log->extra_stream) advance(*log->extra_stream);
  };
  rules.mutation_roll = [](unit::enemy_unit_t& enemy, double chance) {
    // A chance of 1 or more, or of 0 or less, is settled without a draw, so the enemy's engine
    // does not move. A chance of 0.25 draws once and succeeds when the draw is below 0.25.
    if (chance >= 1.0) return true;
    return chance > 0.0 && chance > enemy.random->next_real();
  };
  // The logs keep no race to turn into, so no enemy mutates into another race.
  rules.mutation_target = [](unit::enemy_unit_t&) { return mutation_target_t{}; };
}

}  // namespace plovik::battle::logic
