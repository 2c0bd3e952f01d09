/*
 * Small helpers for setting up render items: a parameter record, a texture release and the
 * twinkle's easing and peak.
 */
#include "effect/recipes/item_builder.h"

#include <cmath>

#include "framework/graphics/d3d_texture.h"

BillboardParams ItemParams(const D3DXVECTOR3& position, float width, float height, uint32_t colour) {
  const float at[3] = {position.x, position.y, position.z}, size[2] = {width, height};
  BillboardParams params;
  InitBillboardParams(params, at, size, colour, 0.0f);
  return params;
}

void ReleaseEffectTexture(D3DTexture* texture) {
  if (texture) texture->Release();
}

float EaseTwinkle(double x) { return static_cast<float>(std::fabs(std::sin(10.0 * D3DX_PI * x))); }

float TwinkleOpacity(uint32_t alpha, uint32_t w) {
  // The word adds 0 to 126 to 128, so with alpha 255 the peak lies between 128/255 and 254/255.
  return static_cast<float>((128u + w % 127u) * (alpha & 0xFFu) / 255u) / 255.0f;
}
