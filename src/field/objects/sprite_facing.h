// How a sprite character faces the camera: the direction frame and mirror
// of each direction mode, and the snapping that keeps a facing near a frame
// boundary from flickering between two frames.
#pragma once

#include <cstdint>

namespace dravel {

struct DirectionFrame {
  int32_t frame;
  bool mirror;
};

// The frame and mirror of direction mode `mode` (1, 2, 4, 8, -1, -2, -4, -8;
// any other value: frame 0) for a camera-relative facing of `degrees` in
// [0, 360).
DirectionFrame PickDirectionFrame(int32_t mode, float degrees);

// A facing (radians) replaced by a fixed angle one degree clear of the frame
// boundaries, chosen with the previous facing; angles in the gaps between
// those ranges are kept.
float SnapFacing(float previous, float angle);

}  // namespace dravel
