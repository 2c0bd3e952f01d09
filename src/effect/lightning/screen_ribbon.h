// The screen ribbon of the line effects: a path of world points mapped to the
// screen with the effect camera and drawn as camera-facing triangle strips of
// pre-transformed vertices, so that a bolt or a trail keeps its width in
// pixels proportional to its width in the world at every depth.
#pragma once

#include <cstdint>
#include <span>

#include "effect/render/billboard.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

// The longest path a ribbon draws (a trail's 129 points).
constexpr int32_t kRibbonMaxPoints = 129;

// What one path point gives its two vertices besides its position.
struct RibbonLook {
  uint32_t colour;
  // Scales the ribbon's half-width at this point.
  float width_factor;
  // ua goes to the left-hand vertex, ub to the right-hand one, v to both.
  float ua, ub, v;
  // Both vertices at the point itself with u halfway between ua and ub.
  bool pointed;
};
using RibbonLookFunc = RibbonLook (*)(const void* owner, int32_t index);

// Binds `texture` on stage 0 and the pre-transformed vertex format, maps the
// `count` points (at most kRibbonMaxPoints) with the effect camera and draws
// the points first..last as triangle strips `half_width` world units wide on
// each side. A point behind the camera ends the strip before it and is left
// out; a strip needs two points. Each point's direction runs between its
// neighbours on the whole path. Returns the number of strips drawn.
int32_t DrawScreenRibbon(D3DTexture* texture, const D3DXVECTOR3* points, int32_t count, int32_t first,
                         int32_t last, float half_width, RibbonLookFunc look, const void* owner);

// The vertices of the strips the last DrawScreenRibbon drew, one strip after
// the other (the ribbon reuses one buffer).
std::span<const BillboardVertex> LastRibbonVertices();
