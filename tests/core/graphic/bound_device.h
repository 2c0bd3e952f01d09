// A recording device with a texture, a vertex buffer and an index buffer
// bound, for tests of code that saves and puts back those bindings.
#pragma once

#include <gtest/gtest.h>

#include "../../framework/graphics/graphics_fixture.h"
#include "platform/d3d9/d3d9.h"

namespace graphic_test {

class bound_device_fixture_t : public graphics_test::app_fixture_t {
 protected:
  // The texture on stage 0, the vertex buffer on stream 0 (offset 16, stride
  // 32) and the index buffer.
  void open_bound() {
    open();
    IDirect3DDevice9* d = device_;
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr), D3D_OK);
    ASSERT_EQ(d->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    ASSERT_EQ(d->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices_, nullptr), D3D_OK);
    d->SetTexture(0, texture_);
    d->SetStreamSource(0, vertices_, 16, 32);
    d->SetIndices(indices_);
  }
  void TearDown() override {
    if (device_) {
      for (DWORD stage = 0; stage < 8; ++stage) device_->SetTexture(stage, nullptr);
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetIndices(nullptr);
    }
    if (texture_) texture_->Release();
    if (vertices_) vertices_->Release();
    if (indices_) indices_->Release();
    app_fixture_t::TearDown();
  }

  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
};

}  // namespace graphic_test
