// What the battle mode object asks of its scene controller.
#pragma once

namespace plovik::battle {

class scene_control_t {
 public:
  virtual ~scene_control_t() = default;
  // The controller may take a command now, so holding the skip input stops
  // speeding the floor up.
  virtual bool skip_allowed() const = 0;
};

}  // namespace plovik::battle
