// The one table of registered effects: slots in update and draw order, a
// last-in first-out list of free slots, and a live count per pass.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"

struct EffectTable {
  // A null entry is a free slot; the array never shrinks while effects live.
  std::vector<CEffect*> slots;
  std::vector<int32_t> free_slots;
  int32_t live[kEffectPassCount] = {};

  int32_t slot_count() const { return static_cast<int32_t>(slots.size()); }
  // Whether every slot is free (or there is none).
  bool empty() const { return slots.size() == free_slots.size(); }
  // The live count of a pass; 0 outside 0..16.
  int32_t live_count(int32_t pass) const {
    return pass >= 0 && pass < kEffectPassCount ? live[pass] : 0;
  }
};

extern EffectTable effect_table;

// The most recently freed slot, else a new one at the end. Neither flags nor
// counts: the caller does both.
int32_t RegisterEffect(CEffect* effect);
// Always a new slot at the end.
int32_t AppendEffect(CEffect* effect);
// Stores the replacement (null) in the slot and frees it.
void UnregisterEffect(int32_t slot, CEffect* replacement);
// Releases the slots and the free list; every effect must be gone.
void FreeEffectTable();
