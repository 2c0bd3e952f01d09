/*
 * Gathers loaded textures one by one and gives back every texture and model reference at once; the
 * destructor runs the same Clear, which can be repeated because it empties both lists.
 */
#include "effect/resources/effect_assets.h"

#include "effect/resources/effect_model.h"
#include "effect/resources/reduce_scope.h"
#include "framework/graphics/d3d_texture.h"

EffectAssets::~EffectAssets() { Clear(); }

bool EffectAssets::AddTexture(const char* name) {
  D3DTexture* texture = nullptr;
  if (!LoadTextureInChosenFormat(&texture, name, FieldReduceDivisor())) return false;
  textures.push_back(texture);
  return true;
}

void EffectAssets::Clear() {
  for (D3DTexture* texture : textures)
    if (texture) texture->Release();
  for (D3DObject*& model : models) release_model_ref(&model);
  textures.clear();
  models.clear();
}
