// One-call glows: a quad that swells from nothing to its size over its life
// at full start opacity, fading out over the last 30 %; camera-facing or
// lying in the world. Each returns the item, already held by the manager of
// its pass, or null when it could not be made or handed over.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"
#include "effect/render/primitive.h"

// Camera-facing, swelling by the square root of time, drawn without depth
// test.
CBillboard* SpawnBillboard(const char* texture, const float position[3], float size, uint32_t colour,
                           int32_t pass, double lifetime);
// The same swelling by the fourth root.
CBillboard* SpawnBillboardRoot4(const char* texture, const float position[3], float size, uint32_t colour,
                                int32_t pass, double lifetime);
// Lying flat in the horizontal plane, swelling by the fourth root, drawn with
// depth test.
CPrimitive* SpawnPrimitiveRoot4(const char* texture, const float position[3], float size, uint32_t colour,
                                int32_t pass, double lifetime);
// In pass 5, swelling by the square root, drawn with depth test: flat, or
// facing along `normal` when one is given.
CPrimitive* SpawnMovingPrimitive(const char* texture, const float position[3], float size, uint32_t colour,
                                 const float* normal, double lifetime);
