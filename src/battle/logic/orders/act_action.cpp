/*
 * Builds the record of one use and describes it for the order dump. The constructor copies the
 * effect row and the user's area, then finds the player through the user's unit to fill the
 * player's area, the aim and the camera flag, and last lists the living units if the row asks for
 * it. The suborder list starts empty; the dump walks whatever it holds at the time.
 */
#include "battle/logic/orders/act_action.h"

#include <climits>
#include <cstring>

#include "battle/logic/orders/order_dump.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit.h"

namespace plovik::battle::act {
namespace {

constexpr area4_t kNoPlayerArea{INT_MIN, INT_MIN, INT_MIN, INT_MIN};

// Without a source the player's flags stay 0 even when there is a player.
std::shared_ptr<aim_t> make_aim(std::shared_ptr<void> source, unit::unit_t* player, unit_id user) {
  if (!source) return std::make_shared<aim_t>(aim_t{nullptr, 0, user});
  const uint8_t flags = player ? logic::ally_flags(*player) : uint8_t{0};
  return std::make_shared<aim_t>(aim_t{std::move(source), flags, user});
}

// The dump line: key fields, then each suborder on a line of its own.
void describe(const action_t& action, dump_line_t& line) {
  line.put("user", int64_t{action.user.unit_id}).put("row", int64_t{action.skill.view().id()});
  line.put("motion", int64_t{action.camera_allowed});
  if (!action.valets.empty()) line.put("living", action.valets);
  if (action.hold_time != 0.0) line.put("delay", action.hold_time);
  if (const flight_t* flight = action.projectile.get()) {
    line.put("flight", int64_t{flight->item}).put("gone", int64_t{flight->gone});
    line.put("from", std::vector<int32_t>{flight->start.x, flight->start.y});
    line.put("aim", std::vector<int32_t>{flight->target.x, flight->target.y});
    line.put("land", std::vector<int32_t>{flight->landing.x, flight->landing.y});
    line.put("time", flight->duration);
  }
  for (const auto& suborder : action.orders) {
    if (!suborder) continue;
    line.text() += '\n';
    line.text() += dump_suborder(*suborder);
  }
}
// The comma expression registers the dump as a side effect of initialising this constant, which
// nothing reads.
[[maybe_unused]] const bool kDumpRegistered = (register_order_dump<action_t>("action_t", &describe), true);

}  // namespace

// A null row leaves the copy all zero, so later flag tests on it find no bit set.
skill_row_copy_t skill_row_copy_t::of(data::skill_record_t row) {
  skill_row_copy_t copy;
  if (row) std::memcpy(copy.bytes.data(), row.data(), copy.bytes.size());
  return copy;
}

action_t::action_t(const user_t& user, std::shared_ptr<void> aim_source, uint8_t action_flags,
                   data::skill_record_t skill, data::skill_record_t skill_override)
    : system(user.unit ? user.unit->owner : nullptr),
      player_area(kNoPlayerArea),
      skill(skill_row_copy_t::of(skill)),
      skill_override(skill_override),
      action_flags(action_flags),
      user(user),
      origin_area(user.area) {
  const std::shared_ptr<unit::unit_t> player = system ? system->player() : nullptr;
  if (player) player_area = player->area();
  aim = make_aim(std::move(aim_source), player.get(), user.unit_id);

  // Either motion bit is enough, and an override row takes precedence in this test.
  if ((tested_row().data()[kMotionByte] & kMotionBits) && player && player->has_passive(kSkipMotionPassive))
    camera_allowed = 0;
  // This test reads the action's own row, not the override; `this->` is needed because the
  // parameter hides the member.
  if (system && (this->skill.bytes[kLivingByte] & kLivingBit)) {
    system->for_each_unit([&](const auto& unit) {
      if (unit->hp() >= 1.0) valets.push_back(unit->id());
    });
  }
}

}  // namespace plovik::battle::act
