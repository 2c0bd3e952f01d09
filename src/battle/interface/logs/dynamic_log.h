// The scrolling message log at the bottom edge of the battle screen: up to
// five lines over a dark band. New lines push older ones up; a line stays
// while it is fresh or its owner lives, then drifts up one slot a second,
// fades during its last slot and goes. The log ends itself when its last
// line has gone; the cockpit makes a new one for the next message.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "core/general/has_children.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class font_text_t;
class gradation_box_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class dynamic_log_t : public suicider::node_t,
                      public advancer::node_t,
                      public draw::has_children_t,
                      public pre_shared::enable_pre_shared_from_this<dynamic_log_t> {
 public:
  static constexpr draw::priority_id kDrawPriority = 0x7FFF8006;
  // The log's origin: the bottom-left corner of the 1280 x 720 screen.
  static constexpr float kOriginY = 720.0f;
  static constexpr size_t kMaxLines = 5;
  // Slot 5 is the bottom line; each slot is one line pitch higher.
  static constexpr double kBottomSlot = 5.0;
  static constexpr float kLinePitch = 24.0f;
  // How long a line stays after the latest message before it drifts.
  static constexpr double kFreshSeconds = 2.0;
  // The band covers at least this much of the screen's bottom and reaches
  // this far above the highest line.
  static constexpr float kBandMinimumTop = -144.0f;
  static constexpr float kBandAboveLines = 48.0f;

  struct line_t {
    // While the owner lives the line neither drifts nor fades.
    std::weak_ptr<void> owner;
    // Counts down only while nobody holds the hide token.
    double timer = kFreshSeconds;
    double slot = std::numeric_limits<double>::lowest();
    std::shared_ptr<widget::font_text_t> text;
  };

  // Registers in the core's draw, advance and self-ending containers.
  dynamic_log_t(const std::shared_ptr<dynamic_log_t>& self, core::core_t& core);
  ~dynamic_log_t() override;

  // Appends a line at the bottom; older lines move up a slot where needed,
  // the fresh ones start their time again and only the newest five stay.
  void add_line(const std::string& text, std::weak_ptr<void> owner);
  // While any holder keeps the token the log fades out and its lines do not
  // age; the same token is handed out until every holder has let go.
  std::shared_ptr<int> hide_token();

  void advance(const inputter::state_t& state) override;

  // Oldest line at the front.
  std::deque<std::shared_ptr<line_t>> lines;
  // Drawn first, behind every line.
  std::shared_ptr<widget::gradation_box_t> background;
  std::weak_ptr<int> hider;
  core::core_t& core;

 private:
  // The text's y for the line's slot.
  static float text_y(double slot);
  void place(line_t& line);
};

}  // namespace plovik::Interface
