/*
 * Keeps the items of a pass in numbered slots, steps them and packs their vertices into one array
 * that goes to the device in batches. AddBillboardToManager finds or makes the manager and Take
 * gives the item a slot; Update then ages and runs it and Draw builds its vertices, until Finish
 * frees the slot. Slots are emptied rather than erased, so an item's slot number stays valid while
 * it is held. The vertex array and its count are shared, so one manager's Draw must end before
 * another's begins.
 */
#include "effect/render/vertex_mgr.h"

#include <new>

#include "core/graphic/state_keepers.h"
#include "effect/base/shared_values.h"
#include "effect/render/state_scopes.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

CVertexMgr* vertex_mgr_table[kBillboardPassCount] = {};
BillboardHandOverHook billboard_hand_over_hook = nullptr;

alignas(16) uint8_t CVertexMgr::vertex_array[kMaxVertices * sizeof(BillboardVertex)];
int32_t CVertexMgr::batch_count = 0;
uint16_t CVertexMgr::quad_indices[kMaxQuads * 6] = {0xFFFF};

CVertexMgr::CVertexMgr(int32_t pass) : CEffect(pass) {
  // The manager always runs and draws: its items carry their own masks.
  time_mask = 0xFFFFFFFFu;
  draw_mask = 0xFFFFFFFFu;
  elapsed = 0;
  Register(kRegisterPassOrder);
  vertex_mgr_table[pass] = this;
  QuadIndices();
}

const uint16_t* CVertexMgr::QuadIndices() {
  // The largest real index is 1023, so 0xFFFF can mark an unbuilt list; building puts 0 there.
  // Quad 1 becomes 4, 5, 6, 6, 5, 7.
  if (quad_indices[0] == 0xFFFF) {
    for (int32_t q = 0; q < kMaxQuads; ++q) {
      const auto v = static_cast<uint16_t>(4 * q);
      uint16_t* i = &quad_indices[6 * q];
      i[0] = v;
      i[1] = static_cast<uint16_t>(v + 1);
      i[2] = static_cast<uint16_t>(v + 2);
      i[3] = static_cast<uint16_t>(v + 2);
      i[4] = static_cast<uint16_t>(v + 1);
      i[5] = static_cast<uint16_t>(v + 3);
    }
  }
  return quad_indices;
}

CVertexMgr::~CVertexMgr() {
  for (CBillboard*& item : slots) {
    if (!item) continue;
    // Not held any more: its destructor must not look for this manager, and
    // a kept item may be handed to a later manager again.
    item->flags &= ~kBillboardHeld;
    if (!item->kept()) delete item;
    item = nullptr;
  }
  // Another manager of this pass may have taken the entry since, and that one must stay.
  if (vertex_mgr_table[pass_id] == this) vertex_mgr_table[pass_id] = nullptr;
}

void CVertexMgr::Take(CBillboard* item) {
  if (free_slots.empty()) {
    item->slot = static_cast<int32_t>(slots.size());
    slots.push_back(item);
  } else {
    // Slots are drawn in order, so an item in a reused low slot is drawn before older items in
    // higher ones.
    item->slot = free_slots.back();
    free_slots.pop_back();
    slots[static_cast<size_t>(item->slot)] = item;
  }
  item->flags |= kBillboardHeld;
}

void CVertexMgr::Free(CBillboard* item) {
  item->flags &= ~kBillboardHeld;
  slots[static_cast<size_t>(item->slot)] = nullptr;
  // Call this once per Take: a slot listed twice would go to two items and spoil the size
  // comparison in in_use.
  free_slots.push_back(item->slot);
}

void CVertexMgr::Finish(CBillboard* item) {
  // Must come first: it reads the item's slot and clears the held flag, neither of which can wait
  // until after the delete.
  Free(item);
  if (item->kept())
    item->flags |= kBillboardStarted;
  else
    delete item;
}

bool CVertexMgr::Update(double step) {
  if (billboard_hand_over_hook) billboard_hand_over_hook(nullptr);
  // By index: an item's update may hand new items over (the slot array grows).
  for (size_t i = 0; i < slots.size(); ++i) {
    // An item appended during the loop still runs in it; one put in a slot already passed waits
    // for Draw or the next update.
    CBillboard* item = slots[i];
    if (!item) continue;
    const double a = step * item->time_scale;
    // Negative time is a start delay that ignores the time mask: from -0.05 a scaled step of 0.1
    // leaves 0.05, and the item runs in this same update.
    if (item->elapsed < 0) {
      item->elapsed += a;
      if (item->elapsed < 0) continue;
    }
    // The first update of an item always gets 0.
    const double s = item->started() && (item->time_mask & CurrentTimeMask) != 0 ? a : 0.0;
    item->elapsed += s;
    if (item->Update(s))
      item->flags |= kBillboardStarted;
    else
      Finish(item);
  }
  return in_use();
}

void CVertexMgr::TakeBatchState(const CBillboard& item) {
  batch_texture = item.texture;
  batch_depth = item.depth_test;
  batch_fvf = item.GetFVF();
  batch_stride = item.GetStride();
}

void CVertexMgr::Flush() {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (device) {
    device->SetFVF(batch_fvf);
    D3D_SetTexture(0, batch_texture);  // logs a failure itself; the batch is drawn all the same
    device->SetRenderState(D3DRS_ZENABLE, batch_depth ? TRUE : FALSE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(batch_count),
                                   static_cast<UINT>(batch_count / 2), quad_indices, D3DFMT_INDEX16,
                                   vertex_array, batch_stride);
  }
  batch_count = 0;
}

bool CVertexMgr::Draw() {
  if (!in_use()) return false;
  if (billboard_hand_over_hook) billboard_hand_over_hook(nullptr);
  SamplerStateScope address_u(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  SamplerStateScope address_v(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  // Flush sets this state again for each batch; the scope is what brings the old value back
  // afterwards.
  RenderStateScope depth(D3DRS_ZENABLE, FALSE);
  RenderStateScope lighting(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  plovik::graphic::set_world_transform(identity);

  batch_count = 0;
  size_t i = 0;
  while (i < slots.size() && !(slots[i] && (slots[i]->draw_mask & CurrentDrawMask) != 0)) ++i;
  if (i < slots.size()) TakeBatchState(*slots[i]);
  for (; i < slots.size(); ++i) {
    CBillboard* item = slots[i];
    if (!item || item->elapsed < 0 || (item->draw_mask & CurrentDrawMask) == 0) continue;
    // An item handed over after this frame's update is run once first.
    if (!item->started() && !item->Update(0)) {
      Finish(item);
      continue;
    }
    // Slot order is kept, so textures A, B, A make three batches. At 1020 vertices four more still
    // fit; at 1024 the array is full and has to be flushed first.
    if (item->texture != batch_texture || item->depth_test != batch_depth || item->GetFVF() != batch_fvf ||
        batch_count > kMaxVertices - 4) {
      if (batch_count > 0) Flush();
      TakeBatchState(*item);
    }
    batch_count += item->BuildVertices(vertex_array + static_cast<size_t>(batch_count) * batch_stride);
  }
  if (batch_count > 0) Flush();
  return in_use();
}

CBillboard* AddBillboardToManager(CBillboard* item) {
  if (!item) return nullptr;
  if (item->held()) return item;
  // The table has a manager for passes 0..15 only: an item of another pass
  // could never be drawn nor deleted.
  if (item->pass < 0 || item->pass >= kBillboardPassCount) {
    delete item;
    return nullptr;
  }
  CVertexMgr* manager = vertex_mgr_table[item->pass];
  // The constructor enters the new manager in the table, so later items of the pass find it there.
  if (!manager) manager = new (std::nothrow) CVertexMgr(item->pass);
  if (!manager) {
    delete item;
    return nullptr;
  }
  manager->Take(item);
  if (billboard_hand_over_hook) billboard_hand_over_hook(item);
  return item;
}

void ReleaseBillboardSlot(CBillboard* item) {
  if (item->pass < 0 || item->pass >= kBillboardPassCount) return;
  CVertexMgr* manager = vertex_mgr_table[item->pass];
  // The slot must still hold this very item, or another item's slot would be emptied.
  if (!manager || item->slot < 0 || static_cast<size_t>(item->slot) >= manager->slots.size() ||
      manager->slots[static_cast<size_t>(item->slot)] != item)
    return;
  manager->Free(item);
}
