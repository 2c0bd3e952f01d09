// The record handed to every render node for each of the 3-D layer's passes.
#pragma once

#include <cstdint>

#include "core/containers.h"
#include "core/view/camera_snapshot.h"

namespace plovik::render {

struct pass_t {
  graphic::device_snapshot_t snapshot;
  int32_t pass = 0;  // 0 to 7
  int32_t frame = 0;
  bool fog = false;
  uint8_t reserved = 0;
};

}  // namespace plovik::render
