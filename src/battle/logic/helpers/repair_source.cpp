// The gauge maxima the recovery kind reads.
#include "battle/logic/helpers/repair_source.h"

#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"

namespace plovik::battle::logic {

namespace {

// Picks a gauge's maximum by its code: HP is the caller's own value for whichever unit, while the
// other three are looked up just for the battle's player.
enum gauge_code : int32_t { kHpGauge = 21, kMpGauge = 22, kTpGauge = 23, kDpGauge = 24 };
constexpr uint32_t kMaxTpConfig = 3;

}  // namespace

double gauge_maximum(unit::unit_t& target, double target_max_hp, int32_t gauge_code, double fallback) {
  if (gauge_code == kHpGauge) return target_max_hp;
  // Compares addresses, so being of the player type is not enough, and a unit without an owner
  // gets the fallback.
  const bool is_player = target.owner && target.owner->player().get() == &target;
  if (!is_player) return fallback;
  switch (gauge_code) {
    case kMpGauge:
      return unit::player_max_mp();
    case kTpGauge:
      return config_int(kMaxTpConfig, 1);
    case kDpGauge:
      return unit::player_max_dp(target);
    default:
      return fallback;
  }
}

}  // namespace plovik::battle::logic
