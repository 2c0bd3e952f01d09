// The random mirror of an item's image.
#pragma once

#include "effect/render/billboard.h"
#include "plib/xorshift.h"

// Mirrors the record's image at random: two fresh words, bit 0 of the
// first flips u and of the second flips v.
inline void MirrorImageAtRandom(BillboardParams& params) {
  const bool flip_u = (plovik::Xorshift::next_global() & 1u) != 0;
  const bool flip_v = (plovik::Xorshift::next_global() & 1u) != 0;
  params.uv[0] = flip_u ? 1.0f : 0.0f;
  params.uv[2] = flip_u ? 0.0f : 1.0f;
  params.uv[1] = flip_v ? 1.0f : 0.0f;
  params.uv[3] = flip_v ? 0.0f : 1.0f;
}
