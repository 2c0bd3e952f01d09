/*
 * Draws small live2d models through a Direct3D 9 device and judges them in two ways: by the
 * indexed draw calls the device recorded, and by pixels read back from its target. A model takes
 * its device and textures first; a changed part opacity then goes through update() before draw().
 * Textures are counted references shared between test and model, so a test may release its own
 * once the slots are set.
 */
#include <gtest/gtest.h>

#include <string>

#include "../d3d9/d3d9_fixture.h"
#include "l2d_fixture.h"
#include "platform/l2d/l2d_model_d3d.h"

namespace draw_test {

using namespace live2d;
using d3d9_test::near_color;
using l2d_test::load_model;
using platform::d3d9::call_t;

class L2dDraw : public d3d9_test::device_fixture_t {
 protected:
  // Picks the indexed draws out of everything recorded, in the order made. The record grows until
  // clear_recorded_calls empties it, so a test clears it between two draws to count each alone.
  std::vector<platform::d3d9::recorded_call_t> draws() {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& c : platform::d3d9::recorded_calls(device_))
      if (c.call == call_t::draw_indexed_primitive_up) out.push_back(c);
    return out;
  }
  // Canvas units 0..64 onto the whole 64x64 target, y down.
  void canvas_to_screen() {
    D3DMATRIX world{}, identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    world = identity;
    // Direct3D multiplies row vectors, so the shift sits in the last row. Canvas x 64 gives 64 *
    // 2/64 - 1 = 1, the right edge; y 64 gives -1, the bottom, and y 0 gives 1, the top.
    world.m[0][0] = 2.0f / kWidth;
    world.m[1][1] = -2.0f / kHeight;
    world.m[3][0] = -1.0f;
    world.m[3][1] = 1.0f;
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &identity);
  }
};

const char* const kFullQuad = R"({"canvas": {"width": 64, "height": 64}, "parts": [{"id": "P"}],
  "drawables": [{"id": "Q", "part": "P", "vertices": [0,0, 64,0, 0,64, 64,64], "uvs": [0,0, 1,0, 0,1, 1,1],
                 "triangles": [0,1,2, 2,1,3]}]})";

TEST_F(L2dDraw, DrawsEachVisibleTexturedDrawableAndPutsStatesBack) {
  open(true);
  auto model = load_model();
  ASSERT_TRUE(model);
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFFFFFFFF});
  model->setDevice(device_);
  model->setTexture(0, texture);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetFVF(D3DFVF_XYZRHW);

  model->draw();  // "SQ" has no texture yet
  auto calls = draws();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].b, 1u);  // the triangle
  platform::d3d9::clear_recorded_calls(device_);

  model->setTexture(1, texture);
  model->draw();
  calls = draws();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].b, 2u);  // the square's two triangles
  platform::d3d9::clear_recorded_calls(device_);

  // "BODY" carries only "TRI", so the one draw left is the square's.
  model->setPartsOpacity("BODY", 0.0f);
  model->update();
  model->draw();
  ASSERT_EQ(draws().size(), 1u);  // a part at opacity 0 is not drawn

  DWORD lighting = 0, fvf = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetFVF(&fvf);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZRHW));

  // The model holds one reference per texture slot until it goes.
  texture->AddRef();
  // Release returns what remains: the test's own reference and one for each of the two slots,
  // which hold the same texture. After the reset only the test's is left.
  EXPECT_EQ(texture->Release(), 3u);
  model.reset();
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(L2dDraw, PixelsTakeTheTextureAndTheOpacity) {
  open(false);
  auto model = load_model(kFullQuad);
  ASSERT_TRUE(model);
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFFFF0000});
  model->setDevice(device_);
  model->setTexture(0, texture);
  texture->Release();
  canvas_to_screen();
  struct Case {
    float opacity;
    D3DCOLOR centre;
  };
  for (const Case c : {Case{1.0f, 0xFFFF0000}, Case{0.5f, 0xFF800000}}) {
    // Black again for each case, or the half opaque pass would blend over the red of the first:
    // 0.5 of 0xFF over black gives about 0x80.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    model->setPartsOpacity("P", c.opacity);
    model->update();
    model->draw();
    device_->EndScene();
    const auto pixels = read_pixels();
    EXPECT_TRUE(near_color(at(pixels, 32, 32), c.centre)) << c.opacity;
    EXPECT_TRUE(near_color(at(pixels, 1, 62), c.centre)) << c.opacity;
  }
  model.reset();
}

TEST_F(L2dDraw, AClippedDrawableShowsOnlyInsideItsClipShapes) {
  open(false);
  // "M", invisible itself, covers the left half; "Q" covers all but is
  // clipped by "M"; "R", unclipped, covers the bottom rows.
  const std::string text = R"({"canvas": {"width": 64, "height": 64},
    "drawables": [
      {"id": "M", "opacity": 0, "vertices": [0,0, 32,0, 0,64, 32,64], "uvs": [0,0, 1,0, 0,1, 1,1],
       "triangles": [0,1,2, 2,1,3]},
      {"id": "Q", "clip": ["M"], "vertices": [0,0, 64,0, 0,64, 64,64], "uvs": [0,0, 1,0, 0,1, 1,1],
       "triangles": [0,1,2, 2,1,3]},
      {"id": "R", "texture": 1, "vertices": [0,56, 64,56, 0,64, 64,64], "uvs": [0,0, 1,0, 0,1, 1,1],
       "triangles": [0,1,2, 2,1,3]}]})";
  auto model = load_model(text);
  ASSERT_TRUE(model);
  IDirect3DTexture9* red = make_texture(1, 1, {0xFFFF0000});
  IDirect3DTexture9* blue = make_texture(1, 1, {0xFF0000FF});
  model->setDevice(device_);
  model->setTexture(0, red);
  model->setTexture(1, blue);
  red->Release();
  blue->Release();
  canvas_to_screen();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  model->draw();
  device_->EndScene();
  const auto pixels = read_pixels();
  // A clip shape at opacity 0 still clips: x 16 lies inside "M" and shows the red of "Q", x 48
  // lies past its edge at 32 and stays black.
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), 0xFF000000));
  EXPECT_TRUE(near_color(at(pixels, 48, 60), 0xFF0000FF));  // unclipped drawables stay whole
  DWORD colorWrite = 0;
  device_->GetRenderState(D3DRS_COLORWRITEENABLE, &colorWrite);
  // All four channel bits: clipping must not leave colour writes masked off for later draws.
  EXPECT_EQ(colorWrite, 0xFu);
  model.reset();
}

}  // namespace draw_test
