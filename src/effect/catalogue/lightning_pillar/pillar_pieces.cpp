// The pieces a lightning pillar and a lightning column are made of.
#include <cmath>

#include "effect/catalogue/lightning_pillar/lightning_pillar.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/resources/effect_texture.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace pillar_pieces_local {

// A quick rise, a hold and a fall back to nothing.
constexpr auto kSwell = EaseRiseHoldFall<0.05, 0.7>;
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace pillar_pieces_local

const pillar_set_t& PillarSet(uint8_t flag) {
  // Both sets are static, so the returned reference stays valid for the whole run. The null bolt
  // texture makes SpawnPillarVolts keep the volt's own picture.
  static constexpr pillar_set_t kBlue{"beam_00", 0xA06464C8u, 0xFF6464C8u, 0x646464C8u, 0x786464C8u, nullptr};
  static constexpr pillar_set_t kOrange{"beam_02",   0xA0C86432u, 0xFFC86432u,
                                        0x64C86432u, 0x78C86432u, "thunder_04"};
  return flag != 0 ? kBlue : kOrange;
}

// The constructors divide by the size after testing it against 0 alone, a test NaN would pass;
// turning it into 0 here sends it down the branch for no size. Negative sizes are kept.
float FinitePillarSize(float size) { return std::isfinite(size) ? size : 0.0f; }

void SpawnPillarBeam(const D3DXVECTOR3& foot, const char* texture, double lifetime, float width,
                     float v_repeat, double delay, bool depth) {
  // Starts with no width but its full height of 40, and size_to aims at 40 again, so the beam
  // swells sideways without growing upwards.
  BillboardParams beam = ItemParams(foot, 0.0f, 40.0f, 0xA0FFFFFFu);
  beam.pivot[1] = 1.0f;
  beam.uv[0] = 0.25f;
  beam.uv[1] = 0.0f;
  beam.uv[2] = 0.5f;
  beam.uv[3] = v_repeat;
  a_primitive(lifetime, beam, 5)
      .texture(texture)
      .axis(pillar_pieces_local::kUp)
      .size_to(pillar_pieces_local::kSwell, width, 40.0f)
      .then([](CPrimitive& item) {
        // Both v edges move at the same rate, so the picture scrolls without stretching; the u
        // edges keep their strip from 0.25 to 0.5.
        item.uv_channel.set(TweenVec4Rate, EaseLinear);
        item.uv_channel.a[1] = -5.0f;
        item.uv_channel.a[3] = -5.0f;
        item.face_camera = 1;
      })
      .delay(delay)
      .depth(depth);
}

void SpawnPillarGlows(const D3DXVECTOR3& foot, uint32_t colour, double lifetime,
                      std::initializer_list<float> sizes, double delay, bool depth) {
  for (float k : sizes)
    a_primitive(lifetime, ItemParams(foot, 0.0f, 0.0f, colour), 5)
        .texture("ball_02")
        .axis(pillar_pieces_local::kUp)
        .size_to(pillar_pieces_local::kSwell, k)
        .delay(delay)
        .depth(depth);
}

void SpawnPillarVolts(const D3DXVECTOR3& foot, float offset, float width, double lifetime, double delay,
                      bool depth, const char* texture) {
  const D3DXVECTOR3 offsets[] = {D3DXVECTOR3(offset, 0.0f, 0.0f), D3DXVECTOR3(-offset, 0.0f, 0.0f),
                                 D3DXVECTOR3(0.0f, 0.0f, offset), D3DXVECTOR3(0.0f, 0.0f, -offset)};
  for (const D3DXVECTOR3& o : offsets) {
    CLightningVolt* volt = SpawnLightningVolt(foot + o, 40.0f, width, lifetime);
    // A volt that could not be made is skipped and the others still appear.
    if (!volt) continue;
    volt->pointed_ends = 1;
    // Negative elapsed time is the start delay: the volt's clock has to climb back to 0 first.
    volt->elapsed = -delay;
    volt->depth_test = depth ? 1 : 0;
    if (texture) LoadEffectTexture(&volt->texture, texture);
  }
}

void SpawnPillarRing(const D3DXVECTOR3& foot, float q, uint32_t colour, bool depth, float turn) {
  const MeshRecipe ring{
      MeshKind::ring, 12, 1, 1.5f, 1.0f, "effect09", 5, nullptr, 0, static_cast<uint8_t>(depth ? 1 : 0), 0,
      nullptr,        0};
  // Drawn once and kept, because both the starting angle and the end angle below are built from
  // it.
  const float theta = efEffect::smoke_random::kTwoPi * efEffect::smoke_random::R();
  // With q = 6 the width scale goes from 1.8 to 6 while the height scale drops from 7.2 to 1.8, so
  // the ring flattens as it spreads.
  const EffectModelParams params{{foot.x, foot.y, foot.z},
                                 {0.3f * q, 1.2f * q, 0.3f * q},
                                 theta,
                                 WithAlpha(colour, 0),  // the top edge is clear
                                 colour,
                                 {0.0f, 0.0f, 2.0f, 1.0f}};
  MeshChannels channels = GrowWithEnvelope(EaseLinear, D3DXVECTOR3(q, 0.3f * q, q), 0.2f, 0.8f);
  channels.rotation.set(TweenFloat, EaseLinear);
  // The channel takes an end angle, not an amount to turn, so theta must be added; turn alone
  // would swing each ring towards the same heading.
  channels.rotation.a[0] = theta + turn;
  SpawnMeshEffect(ring, params, 0.4, channels);
}

void SpawnGroundFlashes(const D3DXVECTOR3& at, uint32_t colour, float small, float large,
                        double second_delay) {
  const float p[3] = {at.x, at.y, at.z};
  // The first flash starts at once and the second waits with its clock set back: a delay of 0.08
  // starts it at -0.08.
  for (double delay : {0.0, second_delay})
    if (CBillboard* flash = SpawnBillboard("circle_11", p, small, colour, 5, 0.4)) flash->elapsed = -delay;
  SpawnBillboard("circle_04", p, large, 0x64FFFFFFu, 5, 0.4);
}
