// What the 3-D layer publishes each time it draws: a frame number and the
// view-projection matrix and viewport of that frame, with which screen marks
// over the 3-D scene project their points once per frame.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core::layer3d {

struct published_frame_t {
  // Counts every publication of every 3-D layer of the run; never 0 once a
  // layer has drawn, so 0 stands for "not projected yet".
  int32_t frame = 0;
  D3DXMATRIX view_projection;
  D3DVIEWPORT9 viewport{};
};

const published_frame_t& published_frame();
// A new frame number with the matrix and viewport of the frame being drawn.
void publish_frame(const D3DXMATRIX& view_projection, const D3DVIEWPORT9& viewport);

}  // namespace plovik::core::layer3d
