// The streaming vertex buffer of a GL device starts small and doubles as the
// draws ask: a draw larger than half of it, one larger than its usual most,
// and the small draws after them all reach the back buffer whole. Its halves
// are fenced when a scene ends: frames of the same draws then write them again
// in place, and a scene that laps the ring within itself gets fresh storage.
#include <vector>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace stream_ring_test {

constexpr D3DCOLOR kClear = 0xFF202020;
constexpr D3DCOLOR kUnder = 0xFF0000FF;
constexpr D3DCOLOR kTop = 0xFF00FF00;

class StreamRing : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
  }

  // `quads` copies of the quad [8, 24) x [8, 24) as one triangle list, all
  // but the last in kUnder, then one frame's pixels.
  std::vector<D3DCOLOR> draw_quads(size_t quads) {
    std::vector<tl_vertex_t> vertices;
    vertices.reserve(quads * 6);
    for (size_t i = 0; i < quads; ++i) {
      tl_vertex_t v[4];
      quad(v, 8, 8, 24, 24, i + 1 == quads ? kTop : kUnder);
      for (int corner : {0, 1, 2, 2, 1, 3}) vertices.push_back(v[corner]);
    }
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(quads * 2), vertices.data(),
                                       sizeof(tl_vertex_t)),
              D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return read_pixels();
  }

  void expect_drawn(const std::vector<D3DCOLOR>& pixels) {
    EXPECT_TRUE(near_color(at(pixels, 16, 16), kTop));
    EXPECT_TRUE(near_color(at(pixels, 23, 23), kTop));
    EXPECT_TRUE(near_color(at(pixels, 40, 40), kClear));
  }
};

TEST_F(StreamRing, StartsSmallAndGrowsToHoldEachDraw) {
  EXPECT_EQ(platform::d3d9::gl_stream_vertex_storage(device_), 0u) << "no storage before the first draw";
  expect_drawn(draw_quads(1));
  const uint64_t first = platform::d3d9::gl_stream_vertex_storage(device_);
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, 1u << 20) << "a first frame's few vertices need no megabytes";

  // Larger than half of the first storage: the ring doubles until a half holds it.
  const size_t medium = 2000;
  const uint64_t medium_bytes = medium * 6 * sizeof(tl_vertex_t);
  ASSERT_GT(medium_bytes, first / 2);
  expect_drawn(draw_quads(medium));
  const uint64_t grown = platform::d3d9::gl_stream_vertex_storage(device_);
  EXPECT_GE(grown / 2, medium_bytes);
  EXPECT_LT(grown / 4, medium_bytes) << "doubled no further than needed";

  // Larger than half of the usual most (4 MB): storage of its own size.
  const size_t large = 30000;
  const uint64_t large_bytes = large * 6 * sizeof(tl_vertex_t);
  ASSERT_GT(large_bytes, 2u << 20);
  expect_drawn(draw_quads(large));
  EXPECT_GE(platform::d3d9::gl_stream_vertex_storage(device_), large_bytes);

  // Small draws after them go on lapping the ring.
  for (int frame = 0; frame < 50; ++frame) expect_drawn(draw_quads(1 + frame % 7));
}

// `batches` draws of `quads` quads each in one scene, each a batch of its own
// (its colour comes from the texture factor, set between them) and the last
// quad of batch i covering the 4 x 4 pixels at (4 i, 0), the others those at
// (0, 20); then the frame's pixels.
class StreamRingScenes : public StreamRing {
 protected:
  static D3DCOLOR colour_of(size_t batch) {
    return 0xFF000000u | static_cast<D3DCOLOR>((batch * 16) << 16 | (255 - batch * 16));
  }

  std::vector<D3DCOLOR> draw_scene(size_t batches, size_t quads) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    std::vector<tl_vertex_t> vertices;
    for (size_t b = 0; b < batches; ++b) {
      vertices.clear();
      for (size_t i = 0; i < quads; ++i) {
        tl_vertex_t v[4];
        const bool last = i + 1 == quads;
        const float x = last ? 4.0f * static_cast<float>(b) : 0.0f, y = last ? 0.0f : 20.0f;
        quad(v, x, y, x + 4, y + 4, 0xFFFFFFFF);
        for (int corner : {0, 1, 2, 2, 1, 3}) vertices.push_back(v[corner]);
      }
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, colour_of(b));
      EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(quads * 2), vertices.data(),
                                         sizeof(tl_vertex_t)),
                D3D_OK);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return read_pixels();
  }

  void expect_batches(const std::vector<D3DCOLOR>& pixels, size_t batches) {
    for (size_t b = 0; b < batches; ++b)
      EXPECT_TRUE(near_color(at(pixels, static_cast<UINT>(4 * b + 2), 2), colour_of(b))) << "batch " << b;
  }
};

TEST_F(StreamRingScenes, FramesOfTheSameDrawsWriteTheRingAgainInPlace) {
  // About a third of a megabyte a frame: the ring settles below its most
  // (4 MB) and keeps its storage once each half holds a frame.
  constexpr size_t kBatches = 2, kQuads = 1000;
  for (int frame = 0; frame < 4; ++frame) expect_batches(draw_scene(kBatches, kQuads), kBatches);
  const uint64_t settled = platform::d3d9::gl_stream_vertex_storage(device_);
  for (int frame = 0; frame < 20; ++frame) expect_batches(draw_scene(kBatches, kQuads), kBatches);
  EXPECT_EQ(platform::d3d9::gl_stream_vertex_storage(device_), settled);
  EXPECT_LT(settled, 4u << 20);
}

TEST_F(StreamRingScenes, ASceneThatLapsTheRingDrawsEveryBatch) {
  // Sixteen batches of 36 KB after a first frame of one small quad: the scene
  // goes round the small first storage several times before it ends.
  expect_batches(draw_scene(1, 1), 1);
  const uint64_t first = platform::d3d9::gl_stream_vertex_storage(device_);
  constexpr size_t kBatches = 16, kQuads = 220;
  ASSERT_GT(kBatches * kQuads * 6 * sizeof(tl_vertex_t), 2 * first);
  expect_batches(draw_scene(kBatches, kQuads), kBatches);
  EXPECT_GT(platform::d3d9::gl_stream_vertex_storage(device_), first) << "halves of the scene kept";
  expect_batches(draw_scene(kBatches, kQuads), kBatches);
}

}  // namespace stream_ring_test
}  // namespace d3d9_test
