// Every device state a render-state helper may touch, read back for
// before/after comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace graphic_test {

// The texture and buffer pointers own no reference. They serve to compare bindings, and may be
// dereferenced only while something else keeps the objects alive.
struct snapshot_t {
  std::vector<DWORD> render;    // every render state the device answers (0 where it refuses)
  std::vector<DWORD> sampler0;  // sampler 0, types 1 to 13
  std::vector<DWORD> stages;    // stages 0 to 2, types 1 to 32
  DWORD fvf = 0;
  IDirect3DBaseTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0;
  IDirect3DIndexBuffer9* indices = nullptr;
  D3DLIGHT9 light{};
  BOOL light_enabled = FALSE;
};

inline snapshot_t take_snapshot(IDirect3DDevice9* d) {
  snapshot_t s;
  // Runs through all numbers from 0 to 255, including ones that name no state. The value is reset
  // on each pass, so a refused read records 0 and not the previous state's value.
  for (DWORD state = 0; state < 256; ++state) {
    DWORD value = 0;
    d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    s.render.push_back(value);
  }
  for (DWORD type = 1; type <= 13; ++type) {
    DWORD value = 0;
    d->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), &value);
    s.sampler0.push_back(value);
  }
  // Stores 32 entries per stage; expect_same relies on this order to work out stage and type from
  // the index.
  for (DWORD stage = 0; stage < 3; ++stage)
    for (DWORD type = 1; type <= 32; ++type) {
      DWORD value = 0;
      d->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
      s.stages.push_back(value);
    }
  d->GetFVF(&s.fvf);
  // Identity only: the references are dropped at once (the caller owns them).
  if (SUCCEEDED(d->GetTexture(0, &s.texture)) && s.texture) s.texture->Release();
  if (SUCCEEDED(d->GetStreamSource(0, &s.stream, &s.offset, &s.stride)) && s.stream) s.stream->Release();
  if (SUCCEEDED(d->GetIndices(&s.indices)) && s.indices) s.indices->Release();
  d->GetLight(0, &s.light);
  d->GetLightEnable(0, &s.light_enabled);
  return s;
}

// Both snapshots must come from take_snapshot, since the loops use the lengths of the first to
// index the second. Entry 70 of the stages is reported as stage 70 / 32 = 2, state 70 % 32 + 1 =
// 7.
inline void expect_same(const snapshot_t& a, const snapshot_t& b) {
  for (size_t i = 0; i < a.render.size(); ++i) EXPECT_EQ(a.render[i], b.render[i]) << "render state " << i;
  for (size_t i = 0; i < a.sampler0.size(); ++i)
    EXPECT_EQ(a.sampler0[i], b.sampler0[i]) << "sampler state " << i + 1;
  for (size_t i = 0; i < a.stages.size(); ++i)
    EXPECT_EQ(a.stages[i], b.stages[i]) << "stage " << i / 32 << " state " << i % 32 + 1;
  EXPECT_EQ(a.fvf, b.fvf);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(a.stream, b.stream);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.stride, b.stride);
  EXPECT_EQ(a.indices, b.indices);
  // D3DLIGHT9 consists of four-byte members without padding, so comparing bytes compares exactly
  // its fields.
  EXPECT_EQ(std::memcmp(&a.light, &b.light, sizeof a.light), 0) << "light 0";
  EXPECT_EQ(a.light_enabled, b.light_enabled);
}

}  // namespace graphic_test
