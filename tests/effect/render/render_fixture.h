// Render items on a device: the application on the recording backend (or an
// offscreen GL window) with a camera 10 units in front of the origin, looking
// along +z; the origin lands on the centre of a 320 x 240 viewport, where one
// world unit at depth 10 spans 12 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "effect/render/billboard.h"
#include "effect/render/vertex_mgr.h"
#include "support/effect_harness.h"

namespace effect_render_test {

constexpr UINT kWidth = 320, kHeight = 240;
constexpr float kCentreX = 160, kCentreY = 120;
// Half-extent in pixels of an item of size 1 at the origin.
constexpr float kUnitPixels = 12;

// An item that counts its updates and its deletion.
class probe_t : public CBillboard {
 public:
  probe_t(double lifetime, const BillboardParams& params, int32_t pass, std::vector<double>* steps = nullptr,
          int* deleted = nullptr)
      : CBillboard(lifetime, params, pass), steps_(steps), deleted_(deleted) {}
  ~probe_t() override {
    if (deleted_) ++*deleted_;
  }
  bool Update(double step) override {
    if (steps_) steps_->push_back(step);
    return CBillboard::Update(step);
  }

 private:
  std::vector<double>* steps_;
  int* deleted_;
};

// A white quad of size 1 at `x, y, z`.
inline BillboardParams params_at(float x = 0, float y = 0, float z = 0, uint32_t colour = 0xFFFFFFFF) {
  BillboardParams p;
  const float position[3] = {x, y, z}, size[2] = {1, 1};
  InitBillboardParams(p, position, size, colour, 0.0f);
  return p;
}

class render_fixture_t : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open_device(false); }
  void open_device(bool gl) {
    open(kWidth, kHeight, gl);
    D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(viewport);
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(D3DX_PI / 2, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
    D3D_UpdateViewMatrices();
    effect_camera.Setup();
  }
  void TearDown() override {
    ClearEffects();
    CurrentDrawMask = CurrentTimeMask = 0xFFFFFFFFu;
    effect_camera = EffectCamera{};
    for (D3DTexture* t : textures_) t->Release();
    app_fixture_t::TearDown();
  }

  // A texture of 32 x 32 the fixture releases at the end.
  D3DTexture* texture() {
    D3DTexture* t = nullptr;
    EXPECT_EQ(CreateD3DTexture(&t, 32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
    textures_.push_back(t);
    return t;
  }
  // Gives the item a counted reference to `t`.
  static void bind(CBillboard* item, D3DTexture* t) {
    ++t->ref_count;
    item->texture = t;
  }

  // The primitive counts of the indexed draws since the last call.
  std::vector<DWORD> indexed_draws() { return effect_test::TakeIndexedDraws(device_); }
  // One frame of pass `pass`: the update, then the draw.
  std::vector<DWORD> frame(double step, int32_t pass = 0, uint32_t draw_mask = 0xFFFFFFFFu) {
    UpdateEffects(step);
    platform::d3d9::clear_recorded_calls(device_);
    DrawEffects(pass, draw_mask);
    return indexed_draws();
  }

  std::vector<D3DTexture*> textures_;
};

}  // namespace effect_render_test
