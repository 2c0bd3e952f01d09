// What the battle screen's signs share: their picture widget, their joining
// the core that owns and advances them, and where a point of the field lands
// on the logical 1280 x 720 screen.
#pragma once

#include <cstdint>
#include <memory>

#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core {
class core_t;
}

namespace plovik::suicider {
class node_t;
}

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface::signs {

// The screen's centre, where the alert and the miasma veil sit.
inline constexpr float kCentreX = 640.0f;
inline constexpr float kCentreY = 360.0f;
// The sub-order every sign draws with inside its priority.
inline constexpr float kSubOrder = 1.0f;

// An image of the image table at `at`, scale 1, at that draw priority,
// listed in the core's draw container (drawn while the caller holds it).
std::shared_ptr<widget::image_box_t> make_picture(core::core_t* core, int32_t image, D3DXVECTOR2 at,
                                                  draw::priority_id priority, double alpha);
// Lists the sign with the core's advancers and hands it to the core's
// self-ending list, which owns it until it ends itself.
void join(core::core_t* core, const std::shared_ptr<advancer::node_t>& advancing,
          const std::shared_ptr<suicider::node_t>& owned);
// The point projected with the camera as last drawn, in logical pixels.
D3DXVECTOR2 screen_of(const D3DXVECTOR3& world);

}  // namespace plovik::Interface::signs
