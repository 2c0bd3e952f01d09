// A field model that a large effect shows as a backdrop or an object: the
// shared field map, its bounding box, and the alpha it has been given (one
// value for the whole model, or a gradient along an axis of the box).
#pragma once

#include <cstdint>

#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class CFieldMap;
class CModel;
class D3DMesh;
struct D3DXFRAME;
struct ModelDrawEntry;

// Axes of the alpha gradient.
constexpr int32_t kFieldAlphaAlongX = 0;
constexpr int32_t kFieldAlphaAlongY = 1;
constexpr int32_t kFieldAlphaAlongZ = 2;

struct EffectFieldModel {
  EffectFieldModel() = default;
  ~EffectFieldModel() { Release(); }
  EffectFieldModel(const EffectFieldModel&) = delete;
  EffectFieldModel& operator=(const EffectFieldModel&) = delete;

  // Loads the named model of a read folder category, sharing a map already
  // loaded from that path unless `force_new`; measures its bounding box.
  // True while a map is held.
  bool Load(const char* name, int32_t folder, bool force_new);
  // Drops the map reference (the map deletes itself at zero).
  void Release();
  // One alpha v for every vertex (its saved alpha × v); nothing when A and B
  // are both v already.
  void ApplyMaterialValue(float v);
  // A linear gradient along y: the bottom of the box gets b, the top a;
  // nothing when A and B are a and b already.
  void ApplyMaterialRange(float a, float b);
  // The name other effect families know the range by: top value, bottom value.
  void ApplyHeightFade(float top, float bottom) { ApplyMaterialRange(top, bottom); }

  // The CModel::WalkFrames visitor that writes the alpha into each mesh
  // container; `context` is the EffectFieldModel.
  static int ApplyFrameAlpha(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                             void* context);

  int32_t alpha_mode = kFieldAlphaAlongY;
  CFieldMap* map = nullptr;
  D3DXVECTOR3 bounds_min{0, 0, 0};
  D3DXVECTOR3 bounds_max{0, 0, 0};
  float value_a = 1.0f;
  float value_b = 1.0f;
  EaseFunc easing = nullptr;

 private:
  void ApplyToModel();
};
