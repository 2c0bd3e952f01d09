// Ring and dome effects from data: a recipe names the mesh (a ring of two
// radii or a dome between two angles), texture, pass, row colouring, flags
// and end handler; with a parameter record, a lifetime and the channels a
// catalogue effect builds its mesh effect in one call.
#pragma once

#include <cstdint>

#include "effect/meshes/mesh_effect.h"

enum class MeshKind : uint8_t { ring, dome };

struct MeshRecipe {
  MeshKind kind;
  uint32_t segments;
  uint32_t rows;  // domes only: a ring has one
  // Ring: first-row and last-row radius. Dome: end and start angle.
  float first;
  float second;
  const char* texture;  // effect texture name; null for none
  int32_t pass;
  // The rows are coloured from the record's first-row to last-row colour
  // with this easing once the mesh is built; null leaves the model colour.
  EaseFunc row_colours;
  uint8_t face_camera;
  uint8_t depth_test;
  uint8_t back_face_culling;
  CEffectModel::EndHandler end_handler;
  uintptr_t end_data;
};

// How a mesh breaks up when its life is over (see ShatterAtEnd).
struct ShatterRecipe {
  const char* texture;  // the shards' texture
  int32_t pass;         // their render item pass
  float speed;          // outward speed, units per second
  double lifetime;      // base lifetime of a shard
};

// An end handler: breaks the effect's mesh into shards along its current
// world and texture transforms, with the ShatterRecipe its end data points to
// (nothing without one), and ends the effect.
bool ShatterAtEnd(CEffectModel& effect);

// Constructs (registered), builds the mesh (on failure the effect is deleted
// and null returned; null too for a lifetime that is not finite), loads the texture, sets the channels,
// colours the rows and sets the flags and end handler.
CEffectModel* SpawnMeshEffect(const MeshRecipe& recipe, const EffectModelParams& params, double lifetime,
                              const MeshChannels& channels);

// The channels of a band that grows linearly to scale `to`, turns linearly
// to `turn_to` and whose opacity rises over the first 0.2 of its life and
// falls from 0.6 with `fade`.
MeshChannels GrowTurnFade(const D3DXVECTOR3& to, float turn_to, EaseFunc fade);

// The channels of a mesh whose scale runs to `to` with `grow` and whose
// opacity rises over the first `rise` of its life and falls from `fall`
// (TweenEnvelope, EaseLinear).
MeshChannels GrowWithEnvelope(EaseFunc grow, const D3DXVECTOR3& to, float rise, float fall);

// A crown band: a 12-segment "effect09" ring of radius 1.5 at its clear top
// row and 1 at its bottom row in `colour`, the texture three times around,
// turned about the vertical by an angle drawn from the program-wide engine.
// Its scale runs from `from` to `to` and it turns by π/20 (GrowTurnFade).
// Null as SpawnMeshEffect.
CEffectModel* SpawnCrownBand(const D3DXVECTOR3& at, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                             uint32_t colour, int32_t pass, double lifetime, EaseFunc fade);

// A flat annulus in pass 5 from 0.5 × size to 1.0 × size that spreads out
// from the centre and fades after 70 % of its life, "effect06" repeated
// eight times around and `v_repeat` times across; the inner edge carries the
// first colour, the outer edge the last.
CEffectModel* SpawnRingModel(const float position[3], uint32_t first_colour, float size, uint32_t last_colour,
                             float v_repeat, double lifetime);
// The same ring turned to face the viewer and drawn over everything.
CEffectModel* SpawnRingModelEx(const float position[3], uint32_t first_colour, float size,
                               uint32_t last_colour, float v_repeat, double lifetime);
