// The face of the battle screen's radar widget: its display mode.
#pragma once

#include <cstdint>

namespace plovik::Interface {

// The radar the screen makes on first use (interface_t::radar); it draws the
// floor's radar map and the units' markers every frame in one of three
// display modes.
class radar_widget_t {
 public:
  virtual ~radar_widget_t() = default;
  // The display mode 1, 2 or 3; 1 while the widget has no floor map.
  virtual int32_t mode() const = 0;
  // Mode 0 counts as 2; a change redraws the open map.
  virtual void set_mode(int32_t mode) = 0;
};

}  // namespace plovik::Interface
