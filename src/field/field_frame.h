// One frame of a field: the shared targets kept in step with the settings,
// the mirrored scene into the reflection target with its sky, the scene from
// below into the under-water target, the background (flat, pipe, sphere or
// landscape), the scene, and the glare composed from a reduced copy.
#pragma once

#include "field/field_map.h"

struct SFieldEnvironment;

// The side of the base size: a power of two from 256 up, at least the
// smaller side of the back buffer.
int FieldBaseSize(UINT back_buffer_width, UINT back_buffer_height);
// The sides of the reflection, under-water and glare targets for a base size,
// "ReflectLevel" and a divisor.
struct field_target_sizes_t {
  int reflect, under, glare, shadow;
};
field_target_sizes_t FieldTargetSizes(int base_size, int reflect_level, int divisor);

HRESULT DrawBackgroundPipe(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                           const SFieldEnvironment& environment);
HRESULT DrawBackgroundSphere(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                             const SFieldEnvironment& environment);
HRESULT DrawBackgroundLandscape(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                                const SFieldEnvironment& environment);
// The fog's share of a colour at `distance` (mode 1 EXP, 2 EXP2, 3 LINEAR) as
// its alpha; other modes give the colour unchanged.
D3DCOLOR BackgroundFogColour(DWORD mode, float start, float end, float density, float distance,
                             D3DCOLOR color);
// The CModel::WalkFrames visitor that merges receiver vertices into the box
// (context: two D3DXVECTOR3, minimum then maximum).
int ComputeReceiverBounds(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                          void* context);
// The viewport of `rect`, or the whole back buffer without one, on the device
// and in the device wrapper.
HRESULT SetViewportRect(const RECT* rect, float min_z, float max_z);
