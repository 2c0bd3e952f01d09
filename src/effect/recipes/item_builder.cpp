#include "effect/recipes/item_builder.h"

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
