// The field-model spell: an effect that shows a loaded field model (a rock, a
// backdrop) and places it itself; the scene draws the model. The model is
// the first field after the base, and the destructor drops its reference.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/resources/effect_field_model.h"
#include "platform/d3dx9/d3dx9math.h"

class CFieldModelSpell : public CEffect {
 public:
  // Whether a model is held.
  bool loaded() const { return model.map != nullptr; }

  EffectFieldModel model;

 protected:
  using CEffect::CEffect;
  // Loads the named model of the folder category, always a copy of its own.
  bool LoadModel(const char* name, int32_t folder);
  // World = scaling, then `rotation` (none for null), then translation; the
  // root frame's combined matrix becomes the model's base matrix times that,
  // and its frame matrices are marked changed. Nothing without a model.
  void PlaceModel(const D3DXVECTOR3& scale, const D3DXQUATERNION* rotation, const D3DXVECTOR3& position);
};
