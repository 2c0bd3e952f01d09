// The batch manager of a draw pass: one CVertexMgr per pass owns the render
// items of that pass, advances them once per frame and draws them with as few
// indexed draw calls as possible. It is itself an effect of its pass, so the
// effect frame updates and draws it in turn with the other effects there.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "effect/render/billboard.h"

class CVertexMgr : public CEffect {
 public:
  // Registers the manager (appended for passes 1 and 2, the free-slot rule
  // otherwise), enters it in the manager table and builds the index list the
  // first time.
  explicit CVertexMgr(int32_t pass);
  // Deletes every held item without the keep flag; kept ones are left to their
  // owners (no longer marked held).
  ~CVertexMgr() override;

  // Ages and runs every item; true while any slot is in use.
  bool Update(double step) override;
  // Draws the items within the current draw mask in batches; true while any
  // slot is in use.
  bool Draw() override;

  // Puts the item in the most recently freed slot, else a new last one.
  void Take(CBillboard* item);
  // Empties the item's slot (the item is not deleted).
  void Free(CBillboard* item);
  bool in_use() const { return slots.size() != free_slots.size(); }

  // A null entry is a free slot.
  std::vector<CBillboard*> slots;
  std::vector<int32_t> free_slots;
  // The state of the batch being filled.
  uint32_t batch_fvf = 0;
  uint32_t batch_stride = 0;
  uint8_t batch_depth = 0;
  D3DTexture* batch_texture = nullptr;  // not counted

  // Storage shared by every manager (only one draws at a time).
  static constexpr int32_t kMaxVertices = 1024;
  static constexpr int32_t kMaxQuads = kMaxVertices / 4;
  alignas(16) static uint8_t vertex_array[kMaxVertices * sizeof(BillboardVertex)];
  static int32_t batch_count;
  // Quad i: 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3 (top-left, top-right,
  // bottom-left, bottom-right). Its first entry is 0xFFFF until a manager
  // has been made or QuadIndices called.
  static uint16_t quad_indices[kMaxQuads * 6];
  // The list, built the first time.
  static const uint16_t* QuadIndices();

 private:
  // Removes an item that has finished: deleted unless kept.
  void Finish(CBillboard* item);
  void TakeBatchState(const CBillboard& item);
  void Flush();
};

// The manager of each pass 0..15, or null.
extern CVertexMgr* vertex_mgr_table[kBillboardPassCount];

// Hands an item to the manager of its pass (made when there is none) and
// returns it, or null: for a null item, when no manager could be made, or for
// a pass outside 0..15 (the item is deleted in both cases). An item already
// held is returned unchanged.
CBillboard* AddBillboardToManager(CBillboard* item);

// The spawn trace of the tests (null by default): called with every item
// AddBillboardToManager has just placed in a slot, and with null when a
// manager is about to run its items (its update or draw), so that what a
// creator sets right after the hand-over can be read before it is aged.
using BillboardHandOverHook = void (*)(CBillboard* item);
extern BillboardHandOverHook billboard_hand_over_hook;

// Takes a held item out of its manager's slot (for an item deleted while
// held).
void ReleaseBillboardSlot(CBillboard* item);
