// The 3-D field of the older scene layer: a field loaded with its materials
// into the shared field renderer, further static meshes placed into it, the
// models and effects advanced every frame, and the effects and sprite
// characters drawn between the renderer's passes.
#pragma once

#include <memory>
#include <vector>

#include "field/field_map.h"
#include "field/objects/scene_object.h"
#include "platform/base/win_rect.h"

namespace dravel {

class CFieldObj : public CObject {
 public:
  CFieldObj();
  ~CFieldObj() override;

  void Release() override;
  bool Load(const char* path) override;
  void Update(double dt) override;

  // Asked before a pass number is handled; non-zero lets it be handled.
  virtual int32_t AcceptStage(int32_t pass, uint32_t pass_flags, CFieldMap* map);
  // The field with its environment into `rect` (null: the whole back
  // buffer); the device is left in the 2-D state.
  virtual void DrawField(const RECT* rect, D3DTexture* target);

  // A static mesh placed by `matrix`; empty when it does not load.
  std::shared_ptr<CFieldMap> AddMesh(const char* name, const D3DXMATRIX& matrix);

  // The field pass hook: effects and characters after the field's passes.
  // Always 1 (the field's drawing goes on).
  int32_t OnFieldStage(int32_t pass, uint32_t pass_flags, CFieldMap* map);

  // The field first, then every added mesh.
  std::vector<std::shared_ptr<CFieldMap>> holders;
};

// The field object of the effect-test scene.
class CEffFieldObj : public CFieldObj {};

// Resets the scene layer's field environment and reads the environment file
// beside the field ("stage01.x" → "stage01_env.txt"); on failure the
// defaults stay and the answer is false.
bool LoadFieldEnvironment(const char* field_path);

// Effects of pass `pass` when any live there: the effect camera set up, the
// pass and an all mask made current, `draw_times` slot drawings, the world
// transform kept around them.
void DrawEffectPass(int32_t pass, int draw_times = 1);

}  // namespace dravel
