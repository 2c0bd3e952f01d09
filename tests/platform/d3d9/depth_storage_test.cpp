// The depth-stencil storage of a GL device is made when something first
// tests or writes depth or stencil, and a picture drawn with it made that late
// is the picture drawn with it made at the start.
#include <functional>
#include <ostream>
#include <vector>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace depth_storage_test {

class DepthStorage : public device_fixture_t {
 public:
  void SetUp() override {
    open();
    screen_space_states();
  }

  IDirect3DDevice9* device() { return device_; }
  uint64_t textures() { return platform::d3d9::gl_textures_made(device_); }
  void flat_quad() { draw_quad(0, 0, 32, 32, 0xFFFF0000); }

  void quad_at_depth(float left, float top, float right, float bottom, float z, D3DCOLOR color) {
    tl_vertex_t v[4];
    quad(v, left, top, right, bottom, color);
    for (tl_vertex_t& corner : v) corner.z = z;
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
  }

  // Flat drawing first, then draws whose depth and stencil tests read what a
  // new storage holds and what the earlier draws wrote.
  void scene() {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw_quad(0, 0, 32, 64, 0xFFFF0000);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
    quad_at_depth(16, 0, 48, 32, 0.5f, 0xFF00FF00);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    quad_at_depth(0, 16, 64, 48, 0.3f, 0xFF0000FF);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILREF, 0);
    draw_quad(0, 48, 64, 64, 0xFFFFFF00);
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  // The scene on a fresh device, its depth-stencil storage made before
  // anything is drawn (a depth test that passes nothing changes no pixel).
  std::vector<D3DCOLOR> scene_with_storage_made_first() {
    screen_space_states();
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    quad_at_depth(0, 0, 64, 64, 0.9f, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const uint64_t made = textures();
    scene();
    EXPECT_EQ(textures(), made);
    return read_pixels();
  }

  void reopen() {
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
    d3d_->Release();
    d3d_ = nullptr;
    window_.reset();
    open();
  }
};

TEST_F(DepthStorage, FlatDrawingAndTargetClearsMakeNone) {
  const uint64_t at_creation = textures();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  flat_quad();
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(textures(), at_creation);
}

// Each of these needs the storage: it is made once, at the first of them.
struct use_case_t {
  const char* name;
  std::function<void(DepthStorage&)> use;
  friend void PrintTo(const use_case_t& c, std::ostream* os) { *os << c.name; }
};

class DepthStorageUses : public DepthStorage, public ::testing::WithParamInterface<use_case_t> {};

TEST_P(DepthStorageUses, MakeItOnceAtTheFirst) {
  const uint64_t at_creation = textures();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  flat_quad();
  GetParam().use(*this);
  flat_quad();
  EXPECT_EQ(textures(), at_creation + 1);
  GetParam().use(*this);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(textures(), at_creation + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, DepthStorageUses,
    ::testing::Values(use_case_t{"depth_clear",
                                 [](DepthStorage& t) {
                                   ASSERT_EQ(t.device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
                                             D3D_OK);
                                 }},
                      use_case_t{"stencil_clear",
                                 [](DepthStorage& t) {
                                   ASSERT_EQ(t.device()->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0),
                                             D3D_OK);
                                 }},
                      use_case_t{"depth_test",
                                 [](DepthStorage& t) {
                                   t.device()->SetRenderState(D3DRS_ZENABLE, TRUE);
                                   t.flat_quad();
                                   t.device()->SetRenderState(D3DRS_ZENABLE, FALSE);
                                 }},
                      use_case_t{"stencil_test",
                                 [](DepthStorage& t) {
                                   t.device()->SetRenderState(D3DRS_STENCILENABLE, TRUE);
                                   t.flat_quad();
                                   t.device()->SetRenderState(D3DRS_STENCILENABLE, FALSE);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthStorage, MadeLateDrawsWhatMadeFirstDraws) {
  const std::vector<D3DCOLOR> made_first = scene_with_storage_made_first();
  reopen();
  screen_space_states();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  const uint64_t before = textures();
  scene();
  EXPECT_EQ(textures(), before + 1);
  const std::vector<D3DCOLOR> made_late = read_pixels();
  ASSERT_EQ(made_late.size(), made_first.size());
  for (size_t i = 0; i < made_late.size(); ++i)
    ASSERT_TRUE(near_color(made_late[i], made_first[i], 0)) << "pixel " << i;
  // The scene's tests did read the storage: the far quad stays under the near
  // one, the stencil test passes on a new storage.
  EXPECT_TRUE(near_color(at(made_late, 8, 8), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(made_late, 40, 8), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(made_late, 24, 24), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(made_late, 56, 40), 0xFF0000FF));
  EXPECT_TRUE(near_color(at(made_late, 8, 56), 0xFFFFFF00));
}

}  // namespace depth_storage_test
}  // namespace d3d9_test
