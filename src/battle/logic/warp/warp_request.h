// A warp request a decision hands to the non-player use (resolve as if the
// unit stood at a recorded place) and the warp in progress that puts the unit
// there while its use resolves and back afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/warp/position_records.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

class participant_t;

// Two placements: where the mover stood, and where it warps to.
class placement_pair_t {
 public:
  virtual ~placement_pair_t() = default;
  placement_point_t from;
  placement_point_t to;
};

// Shared by the request and the warp in progress.
class warp_locate_t {};

class warping_t;

class warpable_t : public warp_locate_t, public placement_pair_t {
 public:
  // No restriction, no warp.
  warpable_t();
  ~warpable_t() override;
  // Towards the predecessor's map entry (its own cell and facing without one).
  static warpable_t towards_predecessor(const std::shared_ptr<unit::unit_t>& predecessor,
                                        const std::shared_ptr<unit::unit_t>& mover);
  // Towards the single record, anchored on `anchor`.
  static warpable_t towards_record(const std::shared_ptr<unit::unit_t>& anchor,
                                   const std::shared_ptr<unit::unit_t>& mover);

  bool active() const { return active_ != 0; }
  // The warp in progress: the cached one while it lives, else a new one;
  // empty when the request is not active or its place is unset.
  std::shared_ptr<warping_t> warping();
  // Any row when unrestricted; else only rows with byte 80 bit 5 and without byte 77 bit 1.
  bool row_allowed(const participant_t& participant, data::skill_record_t row) const;
  // The unit, when it is the living mover.
  unit::unit_t* mover_is(const unit::unit_t& unit) const;
  // The record is new for this unit and the unit is ready to warp.
  bool due(unit::unit_t& unit) const;
  // Within 3 cells of the anchor (top-left cells) and free of the conditions
  // that pin it.
  static bool ready(unit::unit_t& unit, unit::unit_t& anchor);

  data::dung2_t* run = nullptr;
  std::weak_ptr<unit::unit_t> anchor;
  std::weak_ptr<unit::unit_t> mover;
  std::weak_ptr<warping_t> cache;
  uint8_t any_row = 1;
  uint8_t active_ = 0;
};

class warping_t : public warp_locate_t, public placement_pair_t {
 public:
  // Places the mover at the request's `to`.
  warping_t(std::weak_ptr<unit::unit_t> anchor, std::weak_ptr<unit::unit_t> mover,
            const placement_pair_t& request);
  // Puts the mover back at `from` when it is still held.
  ~warping_t() override;
  warping_t(const warping_t&) = delete;
  warping_t& operator=(const warping_t&) = delete;

  // The mover back at `from`; the mover is no longer held.
  void put_back();
  std::shared_ptr<unit::unit_t> anchor_unit() const { return anchor.lock(); }

  std::weak_ptr<unit::unit_t> anchor;
  std::weak_ptr<unit::unit_t> mover;
};

// The unit's area moved to the placement (its size kept) and its facing set.
void place_unit(unit::unit_t& unit, const placement_point_t& at);

}  // namespace plovik::battle::logic
