/*
 * Ties scene objects to their entries and settles who frees what. An entry holds plain pointers to
 * its object, so FreeSceneEntryObjects must run before the entry is erased; the destructor drops
 * only the rule resources. Layers are reference counted, while sprites and models are deleted.
 */
#include "script/scene/scene_objects.h"

#include <utility>

#include "framework/graphics/d3d_effect.h"
#include "framework/graphics/d3d_texture.h"

namespace {
scene_model_kit_t* model_kit = nullptr;
}

void SetSceneModelKit(scene_model_kit_t* kit) { model_kit = kit; }
scene_model_kit_t* SceneModelKit() { return model_kit; }

CLayer::~CLayer() {
  if (mosaic_texture) mosaic_texture->Release();
}

CL2DModel::CL2DModel(std::unique_ptr<scene_model_t> made) : model(std::move(made)) {
  if (model) {
    baseX = model->posX;
    baseY = model->posY;
  }
}

SceneEntry::SceneEntry(int32_t new_kind, std::string new_name, CLayer* new_layer, int32_t new_priority)
    : kind(new_kind), priority(new_priority), name(std::move(new_name)), layer(new_layer) {}

SceneEntry::SceneEntry(std::string new_name, CSprite* new_sprite)
    : kind(kSceneSprite), priority(kSceneSpritePriority), name(std::move(new_name)), sprite(new_sprite) {}

SceneEntry::SceneEntry(int32_t new_kind, std::string new_name, CL2DModel* new_model, int32_t new_priority)
    : kind(new_kind), priority(new_priority), name(std::move(new_name)), model(new_model) {}

SceneEntry::~SceneEntry() { ReleaseSceneRule(*this); }

// Clears each pointer because it runs twice for a removed entry, from FreeSceneEntryObjects and
// again from the destructor. The technique is a handle into the effect and needs no release.
void ReleaseSceneRule(SceneEntry& entry) {
  if (entry.rule_effect) entry.rule_effect->Release();
  entry.rule_effect = nullptr;
  entry.rule_technique = nullptr;
  if (entry.rule_texture) entry.rule_texture->Release();
  entry.rule_texture = nullptr;
}

void FreeSceneEntryObjects(SceneEntry& entry) {
  if (entry.layer) entry.layer->Release();
  entry.layer = nullptr;
  delete entry.sprite;
  entry.sprite = nullptr;
  delete entry.model;
  entry.model = nullptr;
  ReleaseSceneRule(entry);
}
