/*
 * Derives an action's times from the user's motion and resolves the selector and offset that name
 * a time. time_of picks up to two selector bits with first_bit, in the order of kSelectorBits, and
 * base_of turns each into seconds. Further bits have no effect.
 */
#include "battle/act/timeline/timing.h"

#include <algorithm>
#include <array>

#include "battle/battle_screen.h"

namespace plovik::battle::act {
namespace {

constexpr std::array<int32_t, 5> kSelectorBits{kFromBase, kFromStrike, kFromReact, kFromLate, kFromRecover};

double base_of(const timing_t& times, int32_t bit) {
  switch (bit) {
    case kFromBase:
      return 0.0;
    case kFromStrike:
      return times.strike;
    case kFromReact:
      return times.react;
    case kFromLate:
      return times.late;
    case kFromRecover:
      return times.recover;
    default:
      return times.finish;
  }
}

// The first selector bit set, other than `skip`; 0 for none.
int32_t first_bit(int32_t selector, int32_t skip) {
  for (const int32_t bit : kSelectorBits)
    if (bit != skip && (selector & bit)) return bit;
  return 0;
}

}  // namespace

// Members are initialised in the order the struct declares them, so late must stay declared after
// react and recover, end after finish, and late_gap after late.
timing_t::timing_t(const Interface::motion_info_t& motion)
    : strike(motion.time_l),
      react(motion.time_h),
      recover(motion.time_d),
      finish(motion.total),
      flag(motion.marked ? 1 : 0),
      late(std::max(react, recover)),
      end(finish),
      late_gap(late - react) {}

double time_of(const timing_t& times, int32_t selector, double offset) {
  const int32_t first = first_bit(selector, 0);
  const int32_t second = first ? first_bit(selector, first) : 0;
  if (!second) return base_of(times, first) + offset;
  const double scale = base_of(times, second);
  // Equal values skip the product, which would be NaN if the first time were infinite.
  if (scale == offset) return scale;
  // With strike 0.5 and react 1, the strike and react bits and an offset of 3 give 1 + (3 - 1) *
  // 0.5 = 2.
  return scale + (offset - scale) * base_of(times, first);
}

}  // namespace plovik::battle::act
