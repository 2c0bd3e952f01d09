// Blood splashes from the 4 × 4 "blood_00" sheet: four frames a splash,
// starting at frame 0, 4 or 12, held on the last.
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"

namespace blood_parts {

constexpr int kSplashes = 12;
constexpr double kBloodLifetime = 0.5;
constexpr int32_t kBloodPass = 2;
constexpr float kTwoPi = 6.2831855f;

SpriteAnim blood_frames(uint32_t first_frame) {
  return SpriteAnim{kSpriteHold, kBloodLifetime, 0.25f, 0.25f, 4, 4, 4, first_frame, EaseLinear};
}

// Splash i starts at frame 4 when i is a multiple of `every`, else at 12.
void spawn_splashes(const D3DXVECTOR3& p, float s, int every) {
  for (int i = 0; i < kSplashes; ++i) {
    const float z = (0.3f + 0.3f * RandomFraction()) * s;
    BillboardParams params = ItemParams(p, z, z, 0xFFFFFFFF);
    params.rotation = kTwoPi * RandomFraction();
    params.pivot[1] = 0.9f;
    a_sprite(blood_frames(i % every == 0 ? 4 : 12), kBloodLifetime, params, kBloodPass)
        .texture("blood_00")
        .size_to(EaseLinear, 2.0f * z)
        .pivot_to(EaseLinear, 0.0f, 1.1f)
        .envelope(0.1f, 0.8f)
        .delay(0.005 * i)
        .depth(false);
  }
}

}  // namespace blood_parts

void SpawnBloodSpray(const D3DXVECTOR3& p, float s) {
  using namespace blood_parts;
  spawn_splashes(p, s, 4);
}

void SpawnBloodBurst(const D3DXVECTOR3& p, float s) {
  using namespace blood_parts;
  spawn_splashes(p, s, 2);
  a_sprite(blood_frames(0), kBloodLifetime, ItemParams(p, 0.9f * s, 0.9f * s, 0xFFFFFFFF), kBloodPass)
      .texture("blood_00")
      .size_to(EaseLinear, 1.8f * s)
      .envelope(0.1f, 0.8f)
      .depth(false);
}
