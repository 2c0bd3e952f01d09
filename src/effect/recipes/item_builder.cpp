#include "effect/recipes/item_builder.h"

#include "framework/graphics/d3d_texture.h"
#include "plib/xorshift.h"

BillboardParams ItemParams(const D3DXVECTOR3& position, float width, float height, uint32_t colour) {
  const float at[3] = {position.x, position.y, position.z}, size[2] = {width, height};
  BillboardParams params;
  InitBillboardParams(params, at, size, colour, 0.0f);
  return params;
}

void ReleaseEffectTexture(D3DTexture* texture) {
  if (texture) texture->Release();
}

float TwinklePeak(uint32_t alpha) {
  const uint32_t w = plovik::Xorshift::next_global();
  return static_cast<float>((w % 127u + 128u) * (alpha & 0xFFu) / 255u) / 255.0f;
}
