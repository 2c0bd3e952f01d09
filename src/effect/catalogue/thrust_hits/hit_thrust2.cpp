/*
 * Supplies the shared thrust shape with one fixed row of colours and sounds, held in static
 * storage because the shape keeps a reference to it.
 */
#include "effect/catalogue/thrust_hits/thrust_hits.h"

namespace hit_thrust2_local {

constexpr const char* kSounds[] = {"ef704", "ef933"};
constexpr efEffect::thrust_shape_row_t kRow{{0x1E91FFu, 0x1E91FFu}, true, kSounds};

}  // namespace hit_thrust2_local

namespace efEffect {

CHitThrust2::CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint8_t cool_flag, float s)
    : CThrustShape(hit_thrust2_local::kRow, p, d, cool_flag, s) {}

}  // namespace efEffect
