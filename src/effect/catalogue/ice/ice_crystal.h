// The ice crystal: one dome-shaped mesh effect ("ice_00", a three- or
// four-sided double pyramid, or a finer dome) that shoots up out of the
// ground, stands with its upper rows fading out and its texture sliding, and
// breaks into flying shards when its life is over. Every needle, spike,
// pillar and crystal of the ice spells is a placement of one of a few
// crystal shapes (ice_crystal_shape_t rows) through SpawnIceCrystal; the two
// end handlers below shatter them.
#pragma once

#include <cstdint>

#include "effect/meshes/mesh_effect.h"
#include "effect/tween/tween_types.h"

class CBBAfter;

// sqrt(x / 0.15) below 0.15, then 1: the crystal reaches its height in the
// first 15 % of its life.
float EaseQuickRise(double x);
// sqrt(x / 0.2) below 0.2, then 1: the needle crystals' rise.
float EaseNeedleRise(double x);

// A crystal shape: how the dome is built and set up.
struct ice_crystal_shape_t {
  // Segments around; 0: three, or four when bit 0 of a fresh word is set
  // (the crystal's first draw).
  uint32_t segments;
  uint32_t rows;
  // The texture rectangle (0, 0)-(u, v).
  float uv_extent[2];
  // Row alphas from 255 at the first row to this at the last, linear, each
  // clamped to 0..255.
  int32_t last_row_alpha;
  // The texture rectangle slides to (0.1 r, 0.1 + 0.2 r, u, v), linear (two
  // draws after the segment word).
  uint8_t texture_drift;
  // The opacity channel holds 1 (TweenFloat to 1 with EaseOne).
  uint8_t hold_opacity;
  // The scale channel's easing (from (E, 0, E) to (E, H, E)).
  EaseFunc rise;
  // Runs when the life is over; the shard size is its end data.
  CEffectModel::EndHandler shatter;
};

// Where and how big one crystal is.
struct ice_crystal_at_t {
  float position[3];
  float width;     // E: the scale is (E, 0, E) rising to (E, H, E)
  float height;    // H
  float rotation;  // radians about the axis
  // The direction the crystal's up axis is turned onto (align-to-axis set);
  // null leaves the axis alone.
  const float* axis;
  uint32_t shard_size;  // the end handler's N
  double lifetime;
  double delay;  // elapsed starts at −delay
};

// The crystal, registered in pass 5, both row colours 0x006464C8, texture
// "ice_00"; null (and deleted, without end handler) when its mesh cannot be
// built. The channels the shape does not set stay empty, so a caller may add
// its own (a falling position, say) on the result.
CEffectModel* SpawnIceCrystal(const ice_crystal_shape_t& shape, const ice_crystal_at_t& at);

// The shapes the ice spells share: the needles' and spikes' coarse crystal
// (3 or 4 segments, 2 rows, (0, 0)-(2, 3), rows to −240, sliding texture)
// with each end handler and easing.
extern const ice_crystal_shape_t kIceNeedleCrystal;  // EaseNeedleRise, ShatterIceNeedle
extern const ice_crystal_shape_t kIceSpikeCrystal;   // EaseQuickRise, holds opacity, ShatterGlaciationSpike

// End handlers of ice crystal models (the shard size N in end_data). Both
// break the mesh into flying triangles textured like the crystal (speed 13,
// base lifetime 1 s) and return false, so the crystal ends.
// ShatterIceNeedle: with N ≠ 0 also two blinking cross afterimages that fly
// up and out b = (0.7 + 0.6 r) N, and four "ice_01" shards.
bool ShatterIceNeedle(CEffectModel& model);
// ShatterGlaciationSpike: with N ≠ 0 also two cross afterimages thrown a
// distance (0.7 + 0.6 r) N in a random direction; no "ice_01" shards.
bool ShatterGlaciationSpike(CEffectModel& model);
// The names other effect families use for them.
inline constexpr CEffectModel::EndHandler ShatterIceModel = ShatterIceNeedle;
inline constexpr CEffectModel::EndHandler ShatterIceCrystal = ShatterGlaciationSpike;

// A held "cross_00" afterimage item in pass 5 at S with size (z, z), flying to
// T (EaseSqrt) over lifetime L, blinking ten times up to the alpha of K, a
// copy every 0.1 s that lives L; depth test off. Null when refused.
CBBAfter* SpawnCrossAfterimage(const float start[3], const float target[3], uint32_t colour, double lifetime,
                               float size);
