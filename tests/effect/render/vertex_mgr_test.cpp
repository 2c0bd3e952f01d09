// The batch managers: batching by texture, depth test and the 1024-vertex
// limit; start delays, draw and time masks; items handed over between update
// and draw; slots, the manager's own life and kept items; refused passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "effect/base/effect_table.h"
#include "render_fixture.h"

namespace vertex_mgr_test {

using effect_render_test::params_at;
using effect_render_test::probe_t;

// Drives the batch managers through the recording device and compares the draws it logged, where
// one quad counts as two triangles. Tests hand items over with `add()`, run an update and a draw
// with `frame()`, and look at the manager through its entry in `vertex_mgr_table`. The probes from
// `add()` share `steps_` and `deleted_`, so both are totals over those probes, and the items must
// be gone before the fixture's members are. An item's first run has step 0, so ageing shows only
// from the second frame on.
class VertexMgrTest : public effect_render_test::render_fixture_t {
 protected:
  // A probe handed to the manager of `pass`.
  probe_t* add(double lifetime = 10.0, int32_t pass = 0, float x = 0) {
    // The manager takes over the raw pointer and deletes the item when it ends or on
    // `ClearEffects`, unless `kBillboardKeep` is set. The returned pointer is valid only until
    // then.
    auto* item = new probe_t(lifetime, params_at(x), pass, &steps_, &deleted_);
    EXPECT_EQ(AddBillboardToManager(item), item);
    return item;
  }
  CVertexMgr* manager(int32_t pass = 0) { return vertex_mgr_table[pass]; }

  std::vector<double> steps_;
  int deleted_ = 0;
};

// A quad takes 4 vertices, so the 1024-vertex limit holds 256 quads, or 512 triangles; of 300
// items 44 are left over, giving 88. Only neighbours are merged: textures 0, 1, 0, 1, 0 give five
// draws, not two.
TEST_F(VertexMgrTest, ConsecutiveItemsOfOneStateShareADrawCall) {
  const struct {
    const char* name;
    int count;
    int (*texture_of)(int i);  // which of two textures; −1 none
    uint8_t (*depth_of)(int i);
    std::vector<DWORD> triangles;  // per indexed draw
  } cases[] = {
      {"300 of one texture: 256 quads, then 44",
       300,
       [](int) { return 0; },
       [](int) -> uint8_t { return 1; },
       {512, 88}},
      {"alternating textures: one call each",
       5,
       [](int i) { return i % 2; },
       [](int) -> uint8_t { return 1; },
       {2, 2, 2, 2, 2}},
      {"runs of textures, then untextured",
       7,
       [](int i) { return i < 3   ? 0
                          : i < 5 ? 1
                                  : -1; },
       [](int) -> uint8_t { return 1; },
       {6, 4, 4}},
      {"the depth test splits a run",
       4,
       [](int) { return 0; },
       [](int i) -> uint8_t { return i < 1; },
       {2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DTexture* textures[2] = {texture(), texture()};
    for (int i = 0; i < c.count; ++i) {
      auto* item = new CBillboard(10.0, params_at(), 0);
      // Each textured item gets a reference of its own, apart from the one the fixture releases in
      // `TearDown`.
      if (c.texture_of(i) >= 0) bind(item, textures[c.texture_of(i)]);
      item->depth_test = c.depth_of(i);
      ASSERT_EQ(AddBillboardToManager(item), item);
    }
    EXPECT_EQ(frame(0.0), c.triangles);
    // Empties the pass, or the next case would draw these items too.
    ClearEffects();
  }
}

TEST_F(VertexMgrTest, EachBatchSetsItsFormatTextureAndDepthTestBeforeItsDraw) {
  add()->depth_test = 0;
  UpdateEffects(0);
  platform::d3d9::clear_recorded_calls(device_);
  // Calls the manager directly, after an update that has already started the item, so the log
  // holds this one manager's work.
  ASSERT_TRUE(manager()->Draw());
  using platform::d3d9::call_t;
  const auto calls = platform::d3d9::recorded_calls(device_);
  const auto world = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
    return c.call == call_t::set_transform && c.a == static_cast<DWORD>(D3DTS_WORLD);
  });
  const auto fvf =
      std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.call == call_t::set_fvf; });
  ASSERT_NE(world, calls.end());
  ASSERT_LT(world, fvf);
  // Guards the indexing up to `fvf[3]`. It also catches a missing format call: `fvf` would then be
  // the end iterator, which passes the order check above but leaves a distance of 0.
  ASSERT_GE(calls.end() - fvf, 4);
  EXPECT_EQ(fvf[0].a, 0x1C4u);
  EXPECT_EQ(fvf[1].call, call_t::set_texture);
  EXPECT_EQ(fvf[2].call, call_t::set_render_state);
  EXPECT_EQ(fvf[2].a, static_cast<DWORD>(D3DRS_ZENABLE));
  EXPECT_EQ(fvf[2].b, 0u);
  EXPECT_EQ(fvf[3].call, call_t::draw_indexed_primitive_up);
  EXPECT_EQ(fvf[3].c, 32u);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The application's own copy of the world matrix must be the identity as well, bit for bit.
  EXPECT_EQ(std::memcmp(&g_D3DApp->world, &identity, sizeof identity), 0);
}

TEST_F(VertexMgrTest, TheDrawPutsItsStatesBack) {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  // The two address modes differ from each other, so restoring them swapped would show. All four
  // expected values are non-zero, so a getter that wrote nothing would fail too.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  add();
  EXPECT_EQ(frame(0).size(), 1u);
  DWORD z = 0, lighting = 0, u = 0, v = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &z);
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &u);
  device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &v);
  EXPECT_EQ(z, static_cast<DWORD>(TRUE));
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  EXPECT_EQ(u, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_MIRROR));
}

// With steps of 0.2 the delay runs −0.5, −0.3, −0.1, 0.1. The item starts in the frame that
// crosses zero and keeps the overshoot of 0.1 in `elapsed`, while its first `Update` still
// receives 0.
TEST_F(VertexMgrTest, AStartDelayIsWaitedOutNeitherAgedNorDrawn) {
  probe_t* item = add();
  item->elapsed = -0.5;
  const struct {
    double elapsed;
    size_t updates;
    size_t draws;
  } frames[] = {
      {-0.5, 0, 0},  // the manager's own first update has step 0
      {-0.3, 0, 0}, {-0.1, 0, 0}, {0.1, 1, 1}, {0.3, 2, 1},
  };
  for (const auto& f : frames) {
    EXPECT_EQ(frame(0.2).size(), f.draws) << f.elapsed;
    EXPECT_NEAR(item->elapsed, f.elapsed, 1e-9);
    EXPECT_EQ(steps_.size(), f.updates) << f.elapsed;
  }
  // The first update gets 0, the next ones the frame step.
  EXPECT_EQ(steps_, (std::vector<double>{0.0, 0.2}));
}

TEST_F(VertexMgrTest, MasksChooseWhatAgesAndWhatIsDrawn) {
  const struct {
    const char* name;
    uint32_t draw_mask, time_mask;
    double time_scale;
    size_t draws;  // in the second frame
    double elapsed;
  } cases[] = {
      {"within both masks", 0xFFFFFFFF, 0xFFFFFFFF, 1.0, 1, 0.1},
      {"outside the draw mask: ages, not drawn", 2, 0xFFFFFFFF, 1.0, 0, 0.1},
      {"outside the time mask: drawn, frozen", 0xFFFFFFFF, 2, 1.0, 1, 0.0},
      {"time scale 2", 0xFFFFFFFF, 0xFFFFFFFF, 2.0, 1, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    steps_.clear();
    probe_t* item = add();
    item->time_scale = c.time_scale;
    CurrentTimeMask = c.time_mask;
    frame(0.1, 0, c.draw_mask);
    EXPECT_EQ(frame(0.1, 0, c.draw_mask).size(), c.draws);
    EXPECT_NEAR(item->elapsed, c.elapsed, 1e-12);
    EXPECT_EQ(steps_.size(), 2u);  // frozen items are still run, with 0
    // The mask is global and would otherwise freeze the next case's item.
    CurrentTimeMask = 0xFFFFFFFF;
    ClearEffects();
  }
}

// Only the draw follows the two late hand-overs, so the draw itself has to start them. The late
// probes have counters of their own to keep the first item's steps out. Four triangles are the
// first item and `late`; `over`, with lifetime 0, accounts for the one deletion.
TEST_F(VertexMgrTest, AnItemHandedOverAfterTheUpdateIsRunOnceBeforeItsFirstDraw) {
  add();
  frame(0.1);
  std::vector<double> late_steps;
  int late_deleted = 0;
  auto* late = new probe_t(10.0, params_at(1), 0, &late_steps, &late_deleted);
  AddBillboardToManager(late);
  // One that ends in that first run is removed, not drawn.
  auto* over = new probe_t(0.0, params_at(2), 0, &late_steps, &late_deleted);
  AddBillboardToManager(over);
  platform::d3d9::clear_recorded_calls(device_);
  DrawEffects(0, 0xFFFFFFFF);
  EXPECT_EQ(indexed_draws(), (std::vector<DWORD>{4}));
  EXPECT_EQ(late_steps, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(late_deleted, 1);
  ClearEffects();
  EXPECT_EQ(late_deleted, 2);
}

TEST_F(VertexMgrTest, SlotsAreReusedLastFreedFirst) {
  probe_t* a = add(0.0);
  probe_t* b = add(0.0);
  // This long-lived item holds slot 2 and keeps the manager alive when the other two end. Without
  // it the manager would go as well, and its list of free slots with it.
  add();
  EXPECT_EQ(a->slot, 0);
  EXPECT_EQ(b->slot, 1);
  frame(0);  // a and b end: slot 0 freed, then slot 1
  EXPECT_EQ(deleted_, 2);
  EXPECT_EQ(add()->slot, 1);
  EXPECT_EQ(add()->slot, 0);
  // Both freed slots are taken again and slot 2 is still in use, so the list grows.
  EXPECT_EQ(add()->slot, 3);
}

TEST_F(VertexMgrTest, AManagerEndsWithItsLastItemAndTheNextItemMakesANewOne) {
  add(0.15);
  ASSERT_NE(manager(), nullptr);
  // The count is of managers: the item itself has no entry in the effect table.
  EXPECT_EQ(effect_table.live_count(0), 1);
  frame(0.1);  // started
  frame(0.1);  // 0.1
  EXPECT_NE(manager(), nullptr);
  frame(0.1);  // 0.2: the item ends, then its manager
  EXPECT_EQ(deleted_, 1);
  EXPECT_EQ(manager(), nullptr);
  EXPECT_EQ(effect_table.live_count(0), 0);
  add();
  EXPECT_NE(manager(), nullptr);
  EXPECT_EQ(frame(0).size(), 1u);
}

// The keep flag is read when an item ends or its manager is cleared, so setting it after the
// hand-over is early enough. The third item has no flag and shows the ordinary deletion beside the
// two kept ones.
TEST_F(VertexMgrTest, KeptItemsOutliveTheirManagerAndFinishWithoutBeingDeleted) {
  probe_t* finished = add(0.0);
  finished->flags |= kBillboardKeep;
  probe_t* running = add(10.0);
  running->flags |= kBillboardKeep;
  add(10.0);
  frame(0);
  EXPECT_EQ(deleted_, 0);
  EXPECT_FALSE(finished->held());
  EXPECT_TRUE(finished->started());
  EXPECT_EQ(manager()->slots[0], nullptr);
  ClearEffects();
  EXPECT_EQ(deleted_, 1);  // the third only
  EXPECT_FALSE(running->held());
  // Its owner may hand it over again (to be deleted by the manager now).
  running->flags &= ~kBillboardKeep;
  EXPECT_EQ(AddBillboardToManager(running), running);
  EXPECT_TRUE(running->held());
  delete finished;
  EXPECT_EQ(deleted_, 2);
}

TEST_F(VertexMgrTest, AKeptItemItsOwnerDeletesLeavesItsSlot) {
  probe_t* kept = add();
  kept->flags |= kBillboardKeep;
  add();
  frame(0);
  // The item's destructor has to empty its slot, or the manager would go on to run and draw a dead
  // pointer. The next frame draws the remaining quad alone, as 2 triangles.
  delete kept;
  EXPECT_EQ(manager()->slots[0], nullptr);
  EXPECT_EQ(frame(0.1), (std::vector<DWORD>{2}));
}

// A refused item is deleted, not given back, so a caller must not touch it after a null result.
// Handing over an item that is already held returns it and adds no second slot.
TEST_F(VertexMgrTest, HandOverRefusesWhatNoManagerCanHold) {
  EXPECT_EQ(AddBillboardToManager(nullptr), nullptr);
  for (int32_t pass : {-1, 16, 99}) {
    int deleted = 0;
    auto* item = new probe_t(1.0, params_at(), pass, nullptr, &deleted);
    EXPECT_EQ(AddBillboardToManager(item), nullptr) << pass;
    EXPECT_EQ(deleted, 1) << pass;
  }
  probe_t* item = add();
  EXPECT_EQ(AddBillboardToManager(item), item);
  EXPECT_EQ(manager()->slots.size(), 1u);
}

TEST_F(VertexMgrTest, ManagersAreEffectsOfTheirPassAlwaysUpdatedAndDrawn) {
  class plain_t : public CEffect {
   public:
    plain_t() : CEffect(16) { Register(kRegisterFreeSlot); }
    bool Update(double) override { return true; }
  };
  delete new plain_t;  // leaves slot 0 free
  // The flag is up only while the two managers are created; their masks must come out as all ones
  // even so.
  SpawnGroupFlag = true;
  add(10.0, 1);
  add(10.0, 4);
  SpawnGroupFlag = false;
  EXPECT_EQ(manager(1)->table_slot, 1);  // appended
  EXPECT_EQ(manager(4)->table_slot, 0);  // the free slot
  for (int32_t pass : {1, 4}) {
    EXPECT_EQ(manager(pass)->time_mask, 0xFFFFFFFFu);
    EXPECT_EQ(manager(pass)->draw_mask, 0xFFFFFFFFu);
    EXPECT_EQ(effect_table.live_count(pass), 1);
  }
  // Quad n uses the vertices 4n + {0, 1, 2, 2, 1, 3}. The last of the 256 quads, n = 255, starts
  // at vertex 1020 and at index 255 × 6.
  const uint16_t first[6] = {0, 1, 2, 2, 1, 3}, last[6] = {1020, 1021, 1022, 1022, 1021, 1023};
  EXPECT_TRUE(std::equal(first, first + 6, CVertexMgr::quad_indices));
  EXPECT_TRUE(std::equal(last, last + 6, CVertexMgr::quad_indices + 255 * 6));
  // Pass 1 is swept twice.
  EXPECT_EQ(frame(0, 1).size(), 2u);
}

}  // namespace vertex_mgr_test
