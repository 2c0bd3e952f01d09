// The backdrop scene's particles: one spawner per kind, drawing its random
// values from the program-wide engine in a fixed order.
#pragma once

#include <cstdint>

#include "effect/backdrop/scene_settings.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;

// The draw pass of the scene and of its particles.
constexpr int32_t kScenePass = 5;

// Builds a particle of `kind` (0..3) in the settings' box around `target`
// (the look-at target, a unit step along the backdrop camera's view):
// written over `recycle` when it is given, else newly allocated. Returns the
// particle; null for another kind (nothing drawn) or when no new particle
// could be allocated (its values drawn all the same).
CBillboard* SpawnSceneParticle(int32_t kind, CBillboard* recycle, const SceneSettings& settings,
                               const D3DXVECTOR3& target);
