// The draw and per-frame hooks of field materials: depth, depth-write and
// cull settings per material, texture scrolling, animation frames and the
// second layer on the fixed-function stages, the material shader's
// techniques, the shadow passes, and the fade of see-through materials that
// stand between the camera and its target.
#pragma once

#include "field/model.h"

// Draws the entry's subset with the material's depth, depth-write and cull
// settings (the cull sides swapped in the reflection pass or for a mirrored
// model, not both).
void DrawFieldSubset(D3DMesh* container, ModelDrawEntry* entry, bool reflection_pass, bool mirrored);
bool FieldMaterialDraw(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                       void* context);
bool FieldSeeThroughDraw(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                         void* context);
bool FieldClipDraw(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry, void* context);
void FieldSeeThroughFade(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                         void* context, double elapsed);
// Every vertex normal of the entry set to `vector`.
HRESULT SetSubsetNormals(D3DMesh* container, ModelDrawEntry* entry, const D3DXVECTOR3& vector);
// Every vertex alpha of the entry set to alpha × 255, colours kept.
HRESULT SetSubsetAlpha(D3DMesh* container, ModelDrawEntry* entry, float alpha);
// The texture transform of a stage scrolling by (u, v) over time t, swinging
// with period p when p ≠ 0.
bool SetScrollTransform(DWORD stage, const float scroll[3], double time, bool has_animation);
// The scroll offset of one axis at time t (the translation SetScrollTransform
// writes).
float ScrollOffset(float speed, float period, double time);
