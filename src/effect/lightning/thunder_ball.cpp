/*
 * Emits a burst of lightning on a fixed tick: each tick makes a volt from the centre to a random
 * point, builds its path and, while sparks are on, throws two sparks. The ball keeps no pointer to
 * what it spawns, so volts and sparks live on by their own lifetimes. It ends by the number of
 * ticks handled, not by comparing its clock with its lifetime.
 */
#include "effect/lightning/thunder_ball.h"

#include <cmath>
#include <new>

#include "effect/lightning/effect_thunder.h"
#include "effect/render/billboard.h"
#include "effect/render/vertex_mgr.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift.h"
#include "plib/xorshift_int.h"

namespace {

constexpr double kBallTick = 0.015;

// A blinking spark thrown from the centre.
void spawn_spark(const CThunderBall& ball) {
  const double lifetime = 0.5 + 0.3 * RandomRange({0.0, 1.0});
  const float half_size = (0.8f + 1.6f * RandomFraction()) * ball.scale;
  const float reach = (1.0f + 16.0f * RandomFraction()) * ball.scale;
  BillboardParams params;
  const float position[3] = {ball.centre.x, ball.centre.y, ball.centre.z};
  const float size[2] = {half_size, half_size};
  InitBillboardParams(params, position, size, ball.alternate_look ? 0xFF6464C8 : 0xFFC86432, 0.0f);
  CBillboard* item = AddBillboardToManager(new (std::nothrow) CBillboard(lifetime, params, 5));
  // A spark that cannot be made is dropped and the ball carries on.
  if (!item) return;
  LoadEffectTexture(&item->texture, "ball_02");
  const D3DXVECTOR3 to = ball.centre + reach * RandomDirection();
  item->position_channel.set(TweenVec3, EaseSqrt);
  item->position_channel.a[0] = to.x;
  item->position_channel.a[1] = to.y;
  item->position_channel.a[2] = to.z;
  item->opacity_channel.set(TweenEnvelope, EaseFlicker);
  item->opacity_channel.a[0] = 0.0f;
  item->opacity_channel.b[0] = 1.0f;
  item->depth_test = 0;
}

}  // namespace

// The scale is 1 at a radius of 18 and multiplies the sizes of volts and sparks alike.
CThunderBall::CThunderBall(const D3DXVECTOR3& at, uint8_t alternate, double life, float ball_radius,
                           float width)
    : CEffect(16),
      lifetime(life),
      centre(at),
      radius(ball_radius),
      width_factor(width),
      scale(ball_radius / 18),
      alternate_look(alternate) {
  Register(kRegisterFreeSlot);
}

bool CThunderBall::Update(double step) {
  const unsigned ticks = CountTicks(kBallTick, elapsed, step);
  // A ball without a positive lifetime ends at its first volt.
  const double limit = std::trunc(lifetime * 35);
  for (unsigned k = 0; k < ticks; ++k) {
    const float bolt_half_width = (0.6f + 0.4f * RandomFraction()) * scale * width_factor;
    const float jag = (1.8f + 0.4f * RandomFraction()) * scale;
    const int32_t segments = 5 + plovik::Xorshift::random_int() % 4;
    const double grown = (elapsed - step + 0.03 * k) / (lifetime * 0.5);
    // The fourth root opens the ball quickly: at 1/16 of the growth the reach is already 0.5. The
    // comparison turns a negative value or NaN into 0.
    const auto reach = static_cast<float>(std::sqrt(std::sqrt(grown > 0 ? grown : 0.0)));
    // The radius counts twice, as scale is radius / 18: 8.95 gives about 4.45 units at a reach of
    // 1.
    const D3DXVECTOR3 end = centre + radius * scale * reach * RandomDirection();
    const D3DXVECTOR3 middle = (centre + end) / 2.0f;
    if (auto* volt = new (std::nothrow) CLightningVolt(centre, middle, end, bolt_half_width, jag, 0.03f)) {
      volt->lifetime = 0.7;
      // The count must be set before BuildBolt, which would clamp the initial 0 to a single
      // segment.
      volt->segment_count = segments;
      volt->last_visible = segments;
      volt->BuildBolt();
      volt->pointed_ends = 1;
      volt->depth_test = 0;
      // In the alternate look the texture stays null, and the volt picks its default in its own
      // Update.
      if (!alternate_look) LoadEffectTexture(&volt->texture, "thunder_04");
    }
    if (sparks_on) {
      spawn_spark(*this);
      spawn_spark(*this);
    }
    ++bolts_emitted;
    // The tick counts even if the volt could not be allocated, so the ball still ends. A lifetime
    // of 0.5 gives trunc(17.5) = 17 ticks; any left over in this step are dropped.
    if (!(bolts_emitted < limit)) return false;
  }
  return true;
}

CThunderBall* SpawnThunderBall(const D3DXVECTOR3& position) {
  PlaySoundEffect("ef153", 100, 0);
  return new (std::nothrow) CThunderBall(position, 1, 0.5, 8.95f, 0.7f);
}
