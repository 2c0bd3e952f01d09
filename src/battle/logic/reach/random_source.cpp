// The random source of a use's range resolution.
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/reach/reach.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace random_source_local {

// A new log engine starts from the unit's seeds, moved on past these draws.
constexpr uint64_t kFreshEngineSkip = 4;

// A uniform value over the whole 64-bit range from a 32-bit-output engine:
// two draws, the earlier one in the high word.
uint64_t full_64(Xorshift::xorshift_t<64>& engine) {
  const uint64_t high = engine.next();
  const uint64_t low = engine.next();
  return high << 32 | low;
}

}  // namespace random_source_local
using namespace random_source_local;

random_source_t::random_source_t(int32_t range_id) : area_range(range_id) {
  state.set_state(range_id != 0 ? kScreenSeed : 0);
}

random_source_t::random_source_t(int32_t range_id, unit::unit_t& unit) : random_source_t(range_id) {
  if (range_id != kRangeRandomCell && range_id != kRangeRandomUnitCell) return;
  auto* log = static_cast<log_t*>(unit::decision_log_of(unit).get());
  if (!log) return;
  if (!log->random) {
    log->random = std::make_shared<Xorshift::xorshift_t<64>>(unit.seeds);
    log->random->discard(kFreshEngineSkip);
  }
  state.set_state(full_64(*log->random) + 1);
}

}  // namespace plovik::battle::logic
