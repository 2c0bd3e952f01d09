// The hits the effect factory makes for numbers of their own out of the hit
// building blocks: fixed hits (a few blocks with fixed colours and sounds),
// hits read from the request (colours by a colour kind, angles folded by the
// facing), slashes, blood splashes and skill circles. Like the blocks they
// build short-lived render items (pass 5, blood in pass 2, all drawn without
// depth test), play their sounds (volume 100) after their items and return;
// nothing is kept.
#pragma once

#include <cstdint>

#include "effect/factory/effect_request.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {
class CSkill;
}

// ---- colour tables (a kind outside 1..6 takes the row for other kinds) ----

// The rotation turning +z onto the camera's viewing direction flattened onto
// the ground; the identity without a camera or when it looks straight down.
D3DXMATRIX CameraFacingRotation();

uint32_t GlowColorForKind(int32_t kind);
// The splash particle and shine colours of a kind (the shine's end colour is
// GlowColorForKind of the same kind).
void SplashColorsForKind(int32_t kind, uint32_t* particle, uint32_t* shine);
// Each output may be null.
void SwipeColorsForKind(int32_t kind, uint32_t* streak, uint32_t* glow, uint32_t* shard,
                        uint32_t* streak_primitive);
void HitColorsForKind(int32_t kind, uint32_t* shard, uint32_t* ring, uint32_t* ball,
                      uint32_t* streak_primitive);
void HitColorsForKind2(int32_t kind, uint32_t* shard, uint32_t* ring, uint32_t* ball,
                       uint32_t* streak_primitive);

// ---- fixed hits ----

enum class fixed_hit_t : uint8_t {
  burst_orange,
  burst_blue,
  fountain_ring,
  fountain_ring_streak,
  shard_shine,
  shard_shine_streak_orange,
  shard_shine_streak_blue,
  shard_shine_streak_green,
  shard_ring_streak,
  spark_shard,
  spark_shard_streak,
  spark_shard_streak_pink,
  spark_shard_blue,
  spark_shard_streak_blue,
  count
};

// The hit at p of size s; the spark hits aim their spark at `angle`
// (radians), the others ignore it. Draws: those of its blocks, in order.
void SpawnFixedHit(fixed_hit_t hit, const D3DXVECTOR3& p, float s, float angle = 0.0f);
// The factory's name of a fixed hit ("SpawnBurstHitOrange" ...).
const char* FixedHitName(fixed_hit_t hit);

// ---- hits read from the request ----

enum class request_hit_t : uint8_t {
  splash_kind,
  splash_streak_kind,
  splash_ring_kind,
  white_streak_ring,
  swipe,
  swipe_spark_kind,
  swipe_spark_streak_kind,
  ball_small_kind,
  ball_kind,
  ball_streak_kind,
  ring_kind2,
  ball_kind2,
  ball_streak_kind2,
  count
};

// The hit at the request's position and size, its colours by the kind in
// parameter 2 or 3 (truncated), its sparks at the request angle.
void SpawnRequestHit(request_hit_t hit, const EffectRequest& request);
const char* RequestHitName(request_hit_t hit);

// A spark in the request's own colours (streak and glow by the kind in
// parameter 3) at the request angle, every item starting after `delay`.
void SpawnSwipeSparks(const EffectRequest& request, double delay);

// The most swipes one flurry makes, whatever the request asks.
constexpr int32_t kMultiSwipeLimit = 64;
// int(parameter 2) swipe sparks (green, at 90°; NaN or less than 2: one),
// the first at the request position, each later one 0.05 s after the one
// before and scattered within ±s/2 sideways and ±s up and down, each with
// "sb024". Draws per later swipe: the vertical offset, the sideways offset.
void SpawnMultiSwipeHit(const EffectRequest& request);
// The swipes SpawnMultiSwipeHit makes for `request`.
int32_t MultiSwipeCount(const EffectRequest& request);

// ---- slashes ----

// Two "hit2" slashes, k wide, of length 1.5 s turned by `angle`, the second
// 0.02 s later and a little further out. No draws.
void SpawnSlashStreakPair(const D3DXVECTOR3& p, float s, float angle, float k, double lifetime);
// Three parallel slash pairs across the camera's horizontal view and their
// mirror image, with shards, a circle flash and four glows.
void SpawnCrossSlashHit(const D3DXVECTOR3& p, float s, float angle);

// ---- blood ----

// Twelve "blood_00" sprite-sheet splashes in pass 2 around p, 0.005 s
// apart, flung outward while they grow: the spray starts every fourth at
// frame 4 and the others at frame 12, the burst every other; the burst then
// adds one wide splash from frame 0 in the middle. Draws per splash: the
// size, the rotation.
void SpawnBloodSpray(const D3DXVECTOR3& p, float s);
void SpawnBloodBurst(const D3DXVECTOR3& p, float s);

// ---- skill circles ----

// "ef802", then a skill circle in the colour of `kind` (1..7; others white),
// time scale 1.2, size max(s, 3) and ring height 4 times that. The circle,
// registered (a holder may keep and end it), or null.
efEffect::CSkill* SpawnSkillCircleKind(const D3DXVECTOR3& p, int32_t kind, float s);
// "ef107", then a blue skill circle, time scale 1, sized the same way.
efEffect::CSkill* SpawnSkillCircleBlue(const D3DXVECTOR3& p, float s);
