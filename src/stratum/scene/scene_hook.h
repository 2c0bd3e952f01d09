// The point through which a battle has its floor's 3-D scene loaded: the
// floor scene loader of scene/floor_scene.h unless a test puts its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/layer3d/layer3d.h"
#include "plib/xorshift.h"

namespace plovik::stratum {

class stratum_t;

// What a floor's scene is made from: its folder, the tile variant mode, the
// script's flag, the battle's seed words and the floor grid.
struct scene_request_t {
  std::string_view folder;
  int32_t mode = 2;
  bool flag = false;
  const Xorshift::xorshift_t<128>* seeds = nullptr;
  stratum_t* floor = nullptr;
};

// Fills the field and the model list of the 3-D layer that is loading; the
// view is the layer's (its field environment is taken after the load).
using scene_loader_t = bool (*)(core::has_3d_t::view_t& view,
                                const core::has_3d_t::implement_t::field_ptr& field,
                                std::vector<core::has_3d_t::implement_t::model_ptr>& models,
                                const scene_request_t& request);

// The installed loader; it starts as the floor scene loader.
scene_loader_t& scene_loader();

}  // namespace plovik::stratum
