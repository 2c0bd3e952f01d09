/*
 * Gives CHitThrust3 its constant shape row and passes the placement, scheme flag and size on to
 * CThrustShape.
 */
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"

namespace thrust_hit_local {

constexpr efEffect::thrust_shape_row_t kRow{{0xFF6446u, 0x1E91FFu}, false, {}};

}  // namespace thrust_hit_local

namespace efEffect {

CHitThrust3::CHitThrust3(const D3DXVECTOR3& at, const D3DXVECTOR3& way, uint8_t blue_flag, float s)
    : CThrustShape(thrust_hit_local::kRow, at, way, blue_flag, s) {}

}  // namespace efEffect
