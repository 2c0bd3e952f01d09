/*
 * Reaches the view through a checked cast to the layer's implementation; a null layer stays null
 * through it.
 */
#include "battle/interface/camera/layer_view.h"

#include "core/layer3d/layer3d.h"

namespace plovik::Interface {

core::has_3d_t::view_t* view_of(core::has_3d_t* layer) {
  auto* implemented = dynamic_cast<core::has_3d_t::implement_t*>(layer);
  return implemented ? implemented->view.get() : nullptr;
}

}  // namespace plovik::Interface
