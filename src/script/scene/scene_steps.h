// The animation steps of scene objects: handing a queue of steps to an
// object, and the three runners (layers, sprites, portrait models) that
// advance an object's steps, shake and scroll by one frame's time.
#pragma once

#include <cstdint>
#include <vector>

#include "script/scene/scene_objects.h"

// Mode 0 replaces the object's steps, 1 puts `steps` in front, 2 at the end,
// any other leaves them; `steps` is emptied in every case. The number of the
// object's steps.
size_t SetLayerSteps(CLayer* layer, std::vector<SceneStep>& steps, int32_t mode);
size_t SetSpriteSteps(CSprite* sprite, std::vector<SceneStep>& steps, int32_t mode);
size_t SetModelSteps(CL2DModel* model, std::vector<SceneStep>& steps, int32_t mode);

// False when the object is to be removed.
bool RunLayerSteps(CLayer* layer, double time);
bool RunSpriteSteps(CSprite* sprite, double time);
bool RunModelSteps(CL2DModel* model, double time);

// Steps and runner of whichever object the entry holds.
size_t SetEntrySteps(SceneEntry& entry, std::vector<SceneStep>& steps, int32_t mode);
bool RunEntrySteps(SceneEntry& entry, double time);
const std::vector<SceneStep>* EntrySteps(const SceneEntry& entry);

// Sends the layer's changed vertices to its buffer again; its colour, kept
// apart from the vertices, is written over them anew.
void RebuildLayerVertices(CLayer* layer);
