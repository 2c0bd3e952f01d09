// The experience of a fall shared between the player and the living valets,
// with the HP kept in proportion when a level changes.
#include <algorithm>
#include <cstdint>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/defeat/defeat_rules.h"
#include "battle/logic/orders/records.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btConfig.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kPlayerShare = 20;  // configuration reals, default 0.5, 0.5 and 1.0
constexpr int32_t kValetShare = 21;
constexpr int32_t kValetFactor = 22;

// Whole experience only: the share is cut toward 0 and saturated at the
// int32 range; nothing below 1.
void grant(unit::unit_t& gainer, unit::unit_t& enemy, double share, const defeat_hooks_t& hooks) {
  const int32_t amount = act::to_int32(share);
  if (amount <= 0) return;
  if (hooks.experience) hooks.experience(gainer, enemy, amount);
  const int32_t cap = gainer.level_cap();
  const int32_t old_level = gainer.level();
  if (old_level >= cap) return;
  const double maximum = gainer.max_hp();
  const double hp = std::min(gainer.hp(), maximum);
  const int32_t old_base = gainer.base_level();
  const level_change_t change = gainer.add_exp(amount);
  if (change.code == 0) return;
  if (gainer.level() >= gainer.level_cap()) gainer.fix_exp(1);
  if (gainer.hp() >= 1.0) {
    // A boss keeps its share of HP; others keep the HP they had lost.
    const double new_maximum = gainer.max_hp();
    const double kept =
        defeat_rules::is_boss(gainer) ? hp / maximum * new_maximum : new_maximum - (maximum - hp);
    gainer.set_hp(std::max(1.0, kept), true, new_maximum);
  }
  if (hooks.level) hooks.level(gainer, change, old_base);
}

}  // namespace

void share_experience(double amount, system_t::implement_t& battle, unit::unit_t& enemy,
                      const defeat_hooks_t& hooks) {
  const double player_share = config_double(kPlayerShare, 0.5) * amount;
  double valet_share = config_double(kValetShare, 0.5) * amount;
  if (valet_share >= 1.0) valet_share = std::max(1.0, config_double(kValetFactor, 1.0) * valet_share);
  if (const auto player = battle.player(); player && player->hp() >= 1.0)
    grant(*player, enemy, player_share, hooks);
  battle.for_each_unit([&](const system_t::implement_t::valet_ptr& valet) {
    if (valet->hp() >= 1.0) grant(*valet, enemy, valet_share, hooks);
  });
}

}  // namespace plovik::battle::logic
