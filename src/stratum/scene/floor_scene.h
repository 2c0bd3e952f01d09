// The 3-D scene of a floor: one tile model per cell of the floor grid chosen
// by the shape of the walls, rooms and passages around it, a band of solid
// wall around the floor, water tiles under it, the folder's environment and
// the floor's row of the field table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/layer3d/layer3d.h"
#include "plib/xorshift.h"
#include "stratum/grid/stratum.h"
#include "stratum/scene/field_work.h"

namespace plovik::stratum {

// Loads the scene of the floor folder `path` ("folder\name") for `floor` into
// `work`. Variants are drawn from a copy of `seeds` in `mode` (see
// variant_draw_t); `flag` is carried and not read. False when the
// environment file is missing (its defaults are then set), a model does not
// load or a cell has no tile; everything else is still placed.
bool load_floor_scene(implement_t& floor, field_work_t& work, const Xorshift::xorshift_t<128>& seeds,
                      int32_t mode, std::string_view path, bool flag);

// The loader the 3-D layer's load_field takes: the scene of `folder` for the
// floor `floor` holds when the layer runs it (stratum_t::load_scene).
core::has_3d_t::implement_t::loader_t make_scene_loader(stratum_t& floor,
                                                        const Xorshift::xorshift_t<128>& seeds, int32_t mode,
                                                        std::string folder, bool flag);

}  // namespace plovik::stratum
