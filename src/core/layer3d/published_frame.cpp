/*
 * One process-wide record is overwritten in place, so a reference from the getter shows the newest
 * frame.
 */
#include "core/layer3d/published_frame.h"

namespace plovik::core::layer3d {

namespace {

published_frame_t& record() {
  static published_frame_t frame = [] {
    published_frame_t f;
    // D3DXMATRIX's default constructor sets nothing, hence an identity until the first publish.
    D3DXMatrixIdentity(&f.view_projection);
    return f;
  }();
  return frame;
}

}  // namespace

const published_frame_t& published_frame() { return record(); }

void publish_frame(const D3DXMATRIX& view_projection, const D3DVIEWPORT9& viewport) {
  published_frame_t& f = record();
  if (++f.frame == 0) f.frame = 1;
  f.view_projection = view_projection;
  f.viewport = viewport;
}

}  // namespace plovik::core::layer3d
