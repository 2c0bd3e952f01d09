/*
 * Loads a field model and poses it by writing its matrices directly.
 */
#include "effect/shapes/field_model_spell.h"

#include "field/field_map.h"
#include "field/model.h"
#include "framework/graphics/xobject/d3d_object.h"

// True asks for an unshared map: PlaceModel writes into the model itself, so every holder of a
// shared one would see it move.
bool CFieldModelSpell::LoadModel(const char* name, int32_t folder) { return model.Load(name, folder, true); }

void CFieldModelSpell::PlaceModel(const D3DXVECTOR3& scale, const D3DXQUATERNION* rotation,
                                  const D3DXVECTOR3& position) {
  CModel* placed = model.map ? model.map->model.get() : nullptr;
  if (!placed) return;
  D3DXMatrixTransformation(&placed->world, nullptr, nullptr, &scale, nullptr, rotation, &position);
  D3DObject* object = placed->d3d_object;
  if (!object || !object->frame_root) return;
  // Base stands on the left, so it applies before the world matrix.
  D3DXMatrixMultiply(&object->frame_root->combined, &placed->base, &placed->world);
  object->flags |= kObjectFramesDirty;
}
