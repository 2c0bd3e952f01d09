// The running jump of a warp: while an executor lives its figure stands at
// the warp's destination; its end brings the figure back.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/warp.h"
#include "plib/pre_shared.h"

namespace plovik::puppet {
class puppet_t;
}

namespace plovik::Interface {

class actor_t;

// Each jump leaves a copy of the figure shrinking where it stood, while the
// figure itself grows at its new place and is raised toward the camera
// (0.5 figure heights facing south, 2.0 otherwise) so that it draws over its
// surroundings there. The way back lowers it to its record's bias again.
class warp_t::executor_t : public pre_shared::enable_pre_shared_from_this<executor_t> {
 public:
  class scale_down_t;  // the copy left behind
  class scale_up_t;    // the figure's growth

  // How long a copy shrinks and the figure grows.
  static constexpr double kScaleTime = 0.2;
  // The depth lift at the destination, for the south facing and the others.
  static constexpr float kSouthLift = 0.5f;
  static constexpr float kLift = 2.0f;
  static constexpr int32_t kSouth = 4;
  // The show request that keeps a hidden figure shown while it is away.
  static constexpr int32_t kShowKey = -2;
  // How long the copy left at the destination keeps its opacity factor on
  // the way back of a hidden figure.
  static constexpr double kReturnHold = 0.3;

  // Jumps the figure to the destination.
  executor_t(const std::shared_ptr<executor_t>& self, actor_t& actor,
             std::shared_ptr<const description_t> description);
  // Jumps the figure back when it still lives.
  ~executor_t() override;

  std::weak_ptr<actor_t> actor;
  std::shared_ptr<const description_t> description;
  std::weak_ptr<scale_up_t> grow;
  // Empty unless the figure was hidden when the warp began: the copy's
  // opacity factor 0, which is also the handle of the show request.
  std::shared_ptr<double> visibility;

 private:
  // Moves the figure to `cell`, facing `facing`, lifted by `lift` figure
  // heights; the copy left behind, or null when none could be made.
  std::shared_ptr<puppet::puppet_t> jump(actor_t& figure, cell_t cell, int32_t facing, float lift);
};

// The warp's running executor for the actor, or a new one when none runs;
// empty when the actor is not the warp owner's figure or the warp has no
// description.
std::shared_ptr<warp_t::executor_t> executor_for(warp_t& warp, actor_t& actor);

}  // namespace plovik::Interface
