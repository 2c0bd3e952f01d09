/*
 * Sets render, sampler and stage states on a device while remembering what they replace, and
 * undoes the changes on destruction. Each setter reads the old value, records it through keep,
 * then writes the new one.
 */
#include "system/toplevel/device_state_records.h"

device_state_records_t::~device_state_records_t() {
  // Newest first matters when one state is set twice: going from 5 to 1 to 2 records 5 and 1, and
  // undoing writes 1, then 5.
  while (count_ > 0) {
    const record_t& r = records_[--count_];
    switch (r.kind) {
      case kind_t::render:
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(r.type), r.saved);
        break;
      case kind_t::sampler:
        device_->SetSamplerState(r.index, static_cast<D3DSAMPLERSTATETYPE>(r.type), r.saved);
        break;
      case kind_t::stage:
        device_->SetTextureStageState(r.index, static_cast<D3DTEXTURESTAGESTATETYPE>(r.type), r.saved);
        break;
    }
  }
}

// A value that could not be read is set all the same but not put back.
void device_state_records_t::keep(kind_t kind, DWORD index, DWORD type, DWORD saved) {
  // Once 48 records are held, the old value is dropped and that state stays changed.
  if (count_ < kCapacity) records_[count_++] = {kind, index, type, saved};
}

void device_state_records_t::render(D3DRENDERSTATETYPE state, DWORD value) {
  // Without a device nothing is recorded, so the destructor has no entry to put back through the
  // null pointer.
  if (!device_) return;
  DWORD saved = 0;
  if (SUCCEEDED(device_->GetRenderState(state, &saved))) keep(kind_t::render, 0, state, saved);
  device_->SetRenderState(state, value);
}

void device_state_records_t::sampler(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (!device_) return;
  DWORD saved = 0;
  if (SUCCEEDED(device_->GetSamplerState(sampler, type, &saved))) keep(kind_t::sampler, sampler, type, saved);
  device_->SetSamplerState(sampler, type, value);
}

void device_state_records_t::stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (!device_) return;
  DWORD saved = 0;
  if (SUCCEEDED(device_->GetTextureStageState(stage, type, &saved))) keep(kind_t::stage, stage, type, saved);
  device_->SetTextureStageState(stage, type, value);
}
