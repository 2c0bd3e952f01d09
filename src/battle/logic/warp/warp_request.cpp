/*
 * Builds requests that carry a unit to a recorded position and stands the unit there for as long
 * as the resulting warping_t holds it. A request takes its destination from the predecessor's map
 * entry or from the player's single record, and remembers where the mover stood. Callers can ask
 * whether a request is due for a unit and whether a skill row may serve it. Making the warping_t
 * moves the unit at once; destroying it or calling put_back returns the unit to its old place and
 * facing. Units are held weakly, so one that is gone is simply skipped.
 */
#include "battle/logic/warp/warp_request.h"

#include <algorithm>
#include <cstdlib>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/action_base.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle::logic {
namespace {

// Conditions that pin a unit where it stands.
constexpr int32_t kPinningConditions[] = {0x24000003, 0x24000006, 0x24000007};
// A unit this many cells from its anchor (or more) does not warp.
constexpr int32_t kWarpDistance = 4;
constexpr int kAnchorByte = 80 - 76;
constexpr uint8_t kAnchorBit = 0x20;
constexpr int kNoWarpByte = 77 - 76;
constexpr uint8_t kNoWarpBit = 0x02;

placement_point_t own_placement(const unit::unit_t& unit) {
  return {unit.area().x0, unit.area().y0, unit.dir};
}

// The mover's present place is read here, when the request is built, and is what it later returns
// to.
warpable_t towards(const std::shared_ptr<unit::unit_t>& anchor, const std::shared_ptr<unit::unit_t>& mover,
                   const placement_point_t& to) {
  warpable_t request;
  if (mover) request.from = own_placement(*mover);
  request.to = to;
  request.anchor = anchor;
  request.mover = mover;
  request.any_row = 0;
  request.active_ = 1;
  return request;
}

}  // namespace

// The far edges are exclusive: a unit of size 2 put at x 5 covers 5 to 7, that is columns 5 and 6.
void place_unit(unit::unit_t& unit, const placement_point_t& at) {
  // An unset place leaves an unset area rather than overflowing the edges.
  const bool set = at.is_set();
  unit.cells = {at.x, at.y, set ? at.x + unit.size : INT32_MIN, set ? at.y + unit.size : INT32_MIN};
  unit.dir = at.facing;
}

warpable_t::warpable_t() : run(&data::dung2()) {}
warpable_t::~warpable_t() = default;

warpable_t warpable_t::towards_predecessor(const std::shared_ptr<unit::unit_t>& predecessor,
                                           const std::shared_ptr<unit::unit_t>& mover) {
  // Used when the map has no entry for the predecessor's race: the destination is then where the
  // predecessor stands now.
  const placement_point_t own = predecessor ? own_placement(*predecessor) : placement_point_t{};
  const int32_t race = predecessor ? predecessor->race_id() : 0;
  return towards(predecessor, mover,
                 map_placement(data::dung2(), race, static_cast<int32_t>(stratum::grid_size().width), own));
}

warpable_t warpable_t::towards_record(const std::shared_ptr<unit::unit_t>& anchor,
                                      const std::shared_ptr<unit::unit_t>& mover) {
  const stratum::grid_size_t& size = stratum::grid_size();
  // The cell count is unsigned and is capped so that it fits the signed parameter.
  return towards(anchor, mover,
                 single_placement(data::dung2(), static_cast<int32_t>(size.width),
                                  static_cast<int32_t>(std::min<uint32_t>(size.cells, INT32_MAX))));
}

std::shared_ptr<warping_t> warpable_t::warping() {
  if (!active()) return nullptr;
  // While one warping_t is alive it is shared. A second one would put the mover back when it died,
  // although the first still held it in place.
  if (std::shared_ptr<warping_t> alive = cache.lock()) return alive;
  // A request without a place is refused: there is nowhere to stand the mover.
  if (!to.is_set()) return nullptr;
  auto made = std::make_shared<warping_t>(anchor, mover, *this);
  cache = made;
  return made;
}

// Unless any row will do, the row must exist, carry the anchor bit and lack the no-warp bit.
bool warpable_t::row_allowed(const participant_t&, data::skill_record_t row) const {
  if (any_row) return true;
  return row && (row.flags(kAnchorByte) & kAnchorBit) && !(row.flags(kNoWarpByte) & kNoWarpBit);
}

unit::unit_t* warpable_t::mover_is(const unit::unit_t& unit) const {
  const std::shared_ptr<unit::unit_t> held = mover.lock();
  return held && held.get() == &unit ? held.get() : nullptr;
}

// Due only for the mover itself, with the anchor still alive, a record to go to that its log has
// not marked, and the conditions of ready met.
bool warpable_t::due(unit::unit_t& unit) const {
  if (!mover_is(unit) || !run) return false;
  const std::shared_ptr<unit::unit_t> held_anchor = anchor.lock();
  if (!held_anchor) return false;
  const ai_t* log = unit.ai_log.get();
  // This flag on the anchor selects the single record with its counter; other anchors are looked
  // up in the map by race id, with the map's own counter.
  if (ally_flags(*held_anchor) & 0x01) {
    if (!run->flag) return false;
    // A mark equal to the counter means this record no longer counts for the unit; a unit without
    // a log skips the comparison.
    if (log && run->fourth_value == log->run_mark_a) return false;
  } else {
    if (!run->find_pair(held_anchor->race_id())) return false;
    if (log && run->fifth_value == log->run_mark_b) return false;
  }
  return ready(unit, *held_anchor);
}

bool warpable_t::ready(unit::unit_t& unit, unit::unit_t& anchor) {
  const int64_t dx = std::llabs(static_cast<int64_t>(unit.area().x0) - anchor.area().x0);
  const int64_t dy = std::llabs(static_cast<int64_t>(unit.area().y0) - anchor.area().y0);
  // The larger of the two axis distances counts, between top-left corners: 3 across and 3 down
  // passes, 4 across and 0 down does not.
  if (std::max(dx, dy) >= kWarpDistance) return false;
  for (int32_t pinning : kPinningConditions)
    if (has_own_entry(unit, pinning)) return false;
  return true;
}

warping_t::warping_t(std::weak_ptr<unit::unit_t> anchor, std::weak_ptr<unit::unit_t> mover,
                     const placement_pair_t& request)
    : anchor(std::move(anchor)), mover(std::move(mover)) {
  from = request.from;
  to = request.to;
  // The member must be named through this, because the parameter of the same name has already been
  // moved from.
  if (const std::shared_ptr<unit::unit_t> held = this->mover.lock()) place_unit(*held, to);
}

warping_t::~warping_t() {
  if (const std::shared_ptr<unit::unit_t> held = mover.lock()) place_unit(*held, from);
}

void warping_t::put_back() {
  if (const std::shared_ptr<unit::unit_t> held = mover.lock()) place_unit(*held, from);
  // Letting go of the mover keeps the destructor from placing it a second time, which would undo
  // any move made since.
  mover.reset();
}

}  // namespace plovik::battle::logic
