// The pieces the galaxy ball and the energy ball share: the disc set, the
// gathering spark and the galaxy's bolt.
#include <new>

#include "effect/catalogue/galaxy_ball/galaxy_ball.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/resources/effect_texture.h"
#include "effect/smoke/smoke_random.h"
#include "plib/xorshift_int.h"

namespace galaxy_pieces_local {

using efEffect::smoke_random::kQuarterPi;

// What sets one disc apart from the others; its colour comes from the caller, under the same
// index.
struct disc_shape_t {
  float size_factor;
  float turns;  // in double turns (4π each); 0 keeps the disc still
};

constexpr disc_shape_t kDiscs[4] = {{1.0f, 0.0f}, {0.8f, 1.0f}, {1.0f, -0.8f}, {1.2f, 0.6f}};
constexpr float kDoubleTurn = 12.566371f;

}  // namespace galaxy_pieces_local

void SpawnGalaxyDiscs(const D3DXVECTOR3& at, const galaxy_disc_colours_t& colours, const galaxy_disc_set_t& set,
                      double age) {
  namespace local = galaxy_pieces_local;
  for (int32_t k = 0; k < 4; ++k) {
    const local::disc_shape_t& disc = local::kDiscs[k];
    const float turned = static_cast<float>(k) * local::kQuarterPi;
    BillboardParams params = ItemParams(at, 0.0f, 0.0f, colours[static_cast<size_t>(k)]);
    params.rotation = turned;
    auto item = a_billboard(set.lifetime, params, k == 0 ? 2 : 5);
    item.texture(k == 0 ? "circle_02" : "galaxy01").grow_to(EaseLinear, disc.size_factor * set.size, set.grow_fraction);
    // The starting angle is added to the target, so the disc turns by exactly its own share: disc
    // 1 goes from 0.785 to about 13.35 radians, two full turns.
    if (disc.turns != 0.0f) item.rotate_to(EaseLinear, disc.turns * local::kDoubleTurn + turned);
    item.envelope(0.0f, set.fall_start).depth(false).then([age](CBillboard& b) { b.elapsed = age; });
  }
}

item_builder_t<CBillboard> GatherSpark(const D3DXVECTOR3& target, float scale, float base, float spread,
                                       uint32_t colour, double lifetime, int32_t pass) {
  namespace draw = efEffect::smoke_random;
  // Distance, direction and size are drawn in separate statements because the order of draws
  // matters, and C++ leaves the order of function arguments open. With scale 1, base 5, spread 2.5
  // and draws of 0.5, the spark starts 6.25 away with half size 0.45.
  const float d = (draw::R() * spread + base) * scale;
  const D3DXVECTOR3 v = RandomDirection();
  const float h = (draw::R() * 0.3f + 0.3f) * scale;
  auto spark = a_billboard(lifetime, ItemParams(target + d * v, h, h, colour), pass);
  spark.texture("ball_05").move_to(EaseSquare, target).envelope(0.2f, 0.98f);
  return spark;
}

void SpawnGalaxyBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& middle, const D3DXVECTOR3& to, float width,
                     float jag_scale, double lifetime, double delay, uint8_t variant) {
  auto* volt = new (std::nothrow) CLightningVolt(from, middle, to, width, 0.0f, 0.03f);
  // Leaves before the draws below, so a failed allocation uses up no random values for jag or
  // segments.
  if (!volt) return;
  volt->lifetime = lifetime;
  volt->jag_amplitude = (efEffect::smoke_random::R() * 0.4000001f + 1.8f) * jag_scale;
  volt->segment_count = 4 + plovik::Xorshift::random_int() % 4;
  volt->last_visible = volt->segment_count;
  // Called once the jag and segment count are set, so the bolt is built with the values drawn
  // here.
  volt->BuildBolt();
  volt->elapsed = -delay;
  volt->pointed_ends = 1;
  // Only the gold variant replaces the picture.
  if (variant == 0) LoadEffectTexture(&volt->texture, "thunder_04");
}
