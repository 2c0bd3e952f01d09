#include "battle/logic/recovery/repair_suits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/recovery/gauge_codes.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/use_ids.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kRepairCode = 3;
enum : int32_t { kFit = 0, kUnfit = 2 };
enum config_id : uint32_t { kRatioCap = 32, kExponent = 33, kChanceLow = 34, kChanceHigh = 35 };
// The extra stream starts this many draws past the unit's seeds.
constexpr uint64_t kExtraStreamLead = 3;

// A gauge's fill in [0, 1]; an empty maximum counts as full, nothing to mend.
double fill(double value, double maximum) {
  if (!(maximum > 0.0)) return 1.0;
  return std::clamp(value / maximum, 0.0, 1.0);
}

double player_fill(int32_t gauge) {
  if (gauge == kUserMpCode) return fill(unit::player_mp(), unit::player_max_mp());
  return fill(unit::player_tp(), config_int(kMaxTpConfig, 1));
}

// The fill the row's gauge code reads; the largest double when it reads none.
double gauge_fill(unit::unit_t& user, unit::unit_t& candidate, int32_t gauge) {
  const bool has_player = user.owner && user.owner->player();
  switch (gauge) {
    case kUserHpCode:
      return fill(user.hp(), user.max_hp());
    case kHpCode:
      return fill(candidate.hp(), candidate.max_hp());
    case kUserMpCode:
    case kUserTpCode:
      if (has_player) return player_fill(gauge);
      break;
    case kMpCode:
    case kTpCode:
      if (has_player && (ally_flags(user) == 0 || (ally_flags(candidate) & 0x01)))
        return player_fill(gauge - (kMpCode - kUserMpCode));
      break;
    default:
      break;
  }
  return std::numeric_limits<double>::max();
}

// One real draw in [0, 1) from the user's extra stream, made from the seeds
// on first use; a unit without a decision log of its kind draws from a
// fresh copy of its seeds.
double extra_draw(unit::unit_t& user) {
  if (!user.ai_log) unit::decision_log_of(user);
  if (!user.ai_log) {
    Xorshift::xorshift_t<64> copy = user.seeds;
    copy.discard(kExtraStreamLead);
    return copy.next_real();
  }
  std::unique_ptr<Xorshift::xorshift_t<64>>& stream = user.ai_log->extra_stream;
  if (!stream) {
    stream = std::make_unique<Xorshift::xorshift_t<64>>(user.seeds);
    stream->discard(kExtraStreamLead);
  }
  return stream->next_real();
}

}  // namespace

int32_t repair_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row, int32_t) {
  if (!row || candidate.race_flag()) return kUnfit;
  const int32_t gauge = row.int_param(0);
  const double ratio = gauge_fill(user, candidate, gauge);
  if (ratio > config_double(kRatioCap, 0.9)) return kUnfit;
  if (gauge == kUserHpCode && user.has_passive(kHealFactorPassive)) return kUnfit;
  if (gauge == kHpCode && candidate.has_passive(kHealFactorPassive)) return kUnfit;

  const double high = config_double(kChanceHigh, 1.0);
  const double low = config_double(kChanceLow, 0.0);
  const double exponent = config_double(kExponent, 1.5);
  double chance = low;
  if (high != low) chance = low + (high - low) * std::pow(1.0 - ratio, exponent);
  chance = std::clamp(chance, std::min(low, high), std::max(low, high));
  if (chance >= 1.0) return kFit;
  if (chance <= 0.0) return kUnfit;
  return chance > extra_draw(user) ? kFit : kUnfit;
}

void register_repair_suits() {
  evaluation_table().evaluators[static_cast<size_t>(evaluator_slot(kRepairCode))] = &repair_suits;
}

}  // namespace plovik::battle::logic
