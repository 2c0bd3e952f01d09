/*
 * Keeps effects in slots whose numbers stay fixed, since each effect remembers its own, and reuses
 * freed numbers; the table holds plain pointers and deletes no effect.
 */
#include "effect/base/effect_table.h"

#include "effect/base/shared_values.h"

EffectTable effect_table;

int32_t CurrentEffectPass = 16;
uint32_t CurrentDrawMask = 0xFFFFFFFFu;
uint32_t CurrentTimeMask = 0xFFFFFFFFu;
double EffectFrameStep = 0.0;
bool SpawnGroupFlag = false;

uint32_t SpawnTimeMask() { return SpawnGroupFlag ? kEffectGroupSpawned : kEffectGroupOrdinary; }

int32_t RegisterEffect(CEffect* effect) {
  if (effect_table.free_slots.empty()) return AppendEffect(effect);
  const int32_t slot = effect_table.free_slots.back();
  effect_table.free_slots.pop_back();
  effect_table.slots[static_cast<size_t>(slot)] = effect;
  return slot;
}

int32_t AppendEffect(CEffect* effect) {
  effect_table.slots.push_back(effect);
  return effect_table.slot_count() - 1;
}

// Freeing a slot twice would list it twice and later hand it to two effects; the registered flag
// checked in CEffect::Unregister prevents that.
void UnregisterEffect(int32_t slot, CEffect* replacement) {
  if (slot < 0 || slot >= effect_table.slot_count()) return;
  effect_table.slots[static_cast<size_t>(slot)] = replacement;
  effect_table.free_slots.push_back(slot);
}

void FreeEffectTable() {
  effect_table.slots = {};
  effect_table.free_slots = {};
}
