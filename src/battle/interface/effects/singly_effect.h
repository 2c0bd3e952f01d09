// The "btSingly" effects placed at each target figure: the figure extent
// they scale with and where each one lands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/battle_screen.h"
#include "data/records.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Xorshift {
template <int Bits>
struct xorshift_t;
}

namespace plovik::Interface {

class implement_t;

// A figure's extent in world units.
struct rs_volume_t {
  float width = 0.0f;
  float height = 0.0f;
};
// Fills the unit's figure extent; false when the unit has no figure.
using size_function_t = std::function<bool(rs_volume_t& extent, unit_id_t unit)>;

// The facade's size function: the figure (or what is left of a removed one)
// as the screen body knows it; a NaN extent factor counts as 1.
size_function_t figure_extent(implement_t& body);

struct singly_spawn_t {
  D3DXVECTOR3 position{0, 0, 0};
  float size = 1.0f;
};

// Where the record puts its effect at each of `count` targets (see
// interface_t::effect for the strides): at the height and size the record
// fixes or scales by the figure (2.5 wide and 7.5 high without one), or,
// without a height, 1.75 units from the target's centre towards the source
// side, at a random turn within 95 degrees and a random height of 1 to 6.
std::vector<singly_spawn_t> place_singly(data::singly_record_t record, const area_t& source,
                                         const unit_id_t* units, size_t count, size_t unit_stride,
                                         const area_t* targets, size_t target_stride,
                                         const size_function_t& extent_of, Xorshift::xorshift_t<32>& random);

}  // namespace plovik::Interface
