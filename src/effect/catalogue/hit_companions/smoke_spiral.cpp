// Four arms of smoke puffs unwinding from the hit in the plane the effect
// camera looks along.
#include <cmath>

#include "effect/camera/effect_camera.h"
#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/render/billboard.h"

namespace smoke_spiral_parts {

constexpr float kPi = 3.1415927f;
constexpr int kPuffsPerArm = 40;
constexpr int kArms = 4;

}  // namespace smoke_spiral_parts

void SpawnSmokeSpiral(const D3DXVECTOR3& p, uint32_t colour, float a, float angle, float r, double delay) {
  using namespace smoke_spiral_parts;
  const D3DXVECTOR3 stroke = 1.5f * a * CameraPlaneDirection(angle);
  // Just the sign of y counts here, not the length of the stroke; a level stroke, y = 0, takes the
  // −1 side.
  const float sense = stroke.y < 0.0f ? 1.0f : -1.0f;
  // Read once, so all puffs of one call lie in the same plane even though they start at different
  // times.
  const D3DXMATRIX m = effect_camera.Orientation();
  for (int k = 0; k < kPuffsPerArm; ++k) {
    // Runs from 0 to 39 / 40 = 0.975, so the last puffs sit at 0.975 r, just short of half a turn,
    // and start 0.4875 s in. At 0 the four arms share the point p.
    const float t = static_cast<float>(k) / kPuffsPerArm;
    const float rho = t * r;
    const float phi = kPi * t;
    const double start = FiniteDelay(delay) + 0.5 * t;
    for (int i = 0; i < kArms; ++i) {
      const float psi = sense * phi + static_cast<float>(i) * (kPi / 2.0f);
      const D3DXVECTOR3 local(std::sin(psi), std::cos(psi), 0.0f);
      D3DXVECTOR3 w;
      D3DXVec3TransformNormal(&w, &local, &m);
      if (CBillboard* puff = SpawnBurnSmoke(nullptr, false, 5.0f, 5, 0.3, 0.0, p + rho * w, colour, 0.3f * a))
        puff->elapsed = -start;
    }
  }
}
