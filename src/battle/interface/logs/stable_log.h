// The scroll-back list over every line the battle has logged, oldest first,
// in a centred list window. Choosing a row does nothing; the cancel input
// closes it (with the cancel sound) and runs the caller's close callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget::menu {
class menu_t;
}

namespace plovik::Interface {

class stable_log_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public pre_shared::enable_pre_shared_from_this<stable_log_t> {
 public:
  // The list takes input before the ordinary receivers but draws among the
  // heads-up display.
  static constexpr int32_t kMenuPriority = static_cast<int32_t>(0x80000005u);
  static constexpr int32_t kDrawPriority = 0x7FFF800D;
  static constexpr int32_t kFontSize = 17;
  static constexpr float kWidth = 850.0f;
  static constexpr int32_t kVisibleRows = 20;
  static constexpr int32_t kRowPercent = 140;
  static constexpr uint32_t kCaptionColour = 0xFFFFFFFFu;
  // The battle text of the caption: a format with the line count as its one
  // integer.
  static constexpr int32_t kCaptionGroup = 0;
  static constexpr int32_t kCaptionId = 32;

  // The cursor starts on the first row when `start` is positive, else on the
  // last. Registers the list for drawing and input, and itself in the core's
  // self-ending container.
  stable_log_t(const std::shared_ptr<stable_log_t>& self, core::core_t& core, int32_t start,
               std::function<void()> on_close, const std::vector<const std::string*>& history);
  ~stable_log_t() override;

  void on_suicide(bool by_owner) override;

  std::shared_ptr<widget::menu::menu_t> menu;
  std::function<void()> on_close;
  core::core_t& core;

 private:
  void install_hooks();
};

}  // namespace plovik::Interface
