// The streaming vertex buffer of a GL device starts small and doubles as the
// draws ask: a draw larger than half of it, one larger than its usual most,
// and the small draws after them all reach the back buffer whole.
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

}  // namespace stream_ring_test
}  // namespace d3d9_test
