/*
 * Gives effects their default behaviour and ties their lifetime to the effect table and an
 * optional handle. Register and Unregister keep flag, slot and live count in step, and the
 * destructor unregisters before it empties the handle. Effect and handle point at each other; the
 * held mark and the keep flag decide which side frees the handle.
 */
#include "effect/base/effect.h"

#include "effect/base/effect_handle.h"
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "framework/sound/play_sound_effect.h"

CEffect::CEffect(int32_t pass, double start_time)
    : pass_id(pass), time_mask(SpawnTimeMask()), volume_percent(CurrentEffectVolume), elapsed(start_time) {}

CEffect::~CEffect() {
  Unregister();
  if (handle_) {
    handle_->target = nullptr;
    // A kept effect's holder gives the handle back itself.
    if (!handle_->held && !kept()) delete handle_;
  }
}

void CEffect::SetPosition(const float*) {}
void CEffect::SetScale(float) {}
void CEffect::SetColor(uint32_t) {}
void CEffect::SetVisible(int32_t) {}
void CEffect::SetSwitch(int32_t, int32_t) {}
void CEffect::SetOption(int32_t, int32_t) {}
bool CEffect::Draw() { return true; }
int32_t CEffect::Query(int32_t) { return 1; }
void CEffect::AddBounds(std::vector<EffectBounds>&) {}

void CEffect::Register(int32_t mode) {
  if (registered()) return;
  flags |= kEffectFlagRegistered;
  // Slots run in draw order, so appending keeps passes 1 and 2 in registration order, where a
  // reused slot could put a newer effect before older ones.
  const bool append =
      mode == kRegisterAppend || (mode == kRegisterPassOrder && (pass_id == 1 || pass_id == 2));
  table_slot = append ? AppendEffect(this) : RegisterEffect(this);
  if (pass_id >= 0 && pass_id < kEffectPassCount) ++effect_table.live[pass_id];
}

void CEffect::Unregister() {
  if (!registered()) return;
  flags &= ~kEffectFlagRegistered;
  UnregisterEffect(table_slot, nullptr);
  if (pass_id >= 0 && pass_id < kEffectPassCount) --effect_table.live[pass_id];
}

plovik::core::layer3d::effect_t* EffectHandle(CEffect* effect) {
  if (!effect) return nullptr;
  if (!effect->handle_) {
    effect->handle_ = new plovik::core::layer3d::effect_t;
    effect->handle_->target = effect;
  }
  return effect->handle_;
}

void EffectHoldHandle(plovik::core::layer3d::effect_t* handle) {
  if (handle) handle->held = true;
}

void EffectDeleteHandle(plovik::core::layer3d::effect_t* handle) {
  if (!handle) return;
  // The effect's destructor empties the handle and leaves it to us.
  handle->held = true;
  // Without the mark set above, an unkept effect's destructor would free the handle here and the
  // next line would free it again.
  delete handle->target;
  delete handle;
}
