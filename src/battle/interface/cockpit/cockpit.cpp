/*
 * Starts the cockpit without panels; a null implement leaves the core null too, which setup() and
 * other methods check for.
 */
#include "battle/interface/cockpit/cockpit.h"

#include "battle/interface/screen/implement.h"
#include "widget/draw_helpers.h"

namespace plovik::Interface {

cockpit_t::cockpit_t(implement_t* implement) : implement(implement), core(implement ? implement->core : nullptr) {
  widget::frame_blur_switch() = true;
}

cockpit_t::~cockpit_t() = default;

}  // namespace plovik::Interface
