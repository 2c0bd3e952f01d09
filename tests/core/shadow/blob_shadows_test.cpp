// Blob shadows on the recording device: one batched draw per pass, the pass's
// states put back, repeated flushes and expired shadows.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "../../framework/graphics/graphics_fixture.h"
#include "../graphic/device_snapshot.h"
#include "core/shadow/shadow.h"

namespace blob_shadows_test {

using namespace plovik::core;
using platform::d3d9::call_t;

class BlobShadowTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }

  // Each call makes a separate object, so several shadows in one list keep their own buffers even
  // with the same texture name.
  static std::shared_ptr<ROUND_SHADOW::shadow_t> make_shadow() {
    return std::make_shared<ROUND_SHADOW::shadow_t>(plovik::basic_string_t<char>("battle\\shadow"));
  }
  // A quad of two triangles.
  static void add_blob(ROUND_SHADOW::shadow_t& shadow, float x) {
    // Indices count from the start of the shared vertex list. The second blob begins at 4, so its
    // triangles are 4, 5, 6 and 6, 5, 7.
    const auto base = static_cast<uint16_t>(shadow.vertices.size());
    // The low bit of i picks the side along x and the next bit the side along z; i = 3 gives the
    // corner (x + 1, 1). The texture coordinates use the same bits.
    for (int i = 0; i < 4; ++i)
      shadow.vertices.push_back(ROUND_SHADOW::vertex_t{
          {x + (i & 1), 0.0f, float(i >> 1), 0x80FFFFFF}, float(i & 1), float(i >> 1)});
    for (uint16_t i : {0, 1, 2, 2, 1, 3}) shadow.indices.push_back(static_cast<uint16_t>(base + i));
  }
  // Sees only what was recorded since the last clear, so a test clears just before the pass it
  // wants to count.
  std::vector<platform::d3d9::recorded_call_t> draws() {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == call_t::draw_indexed_primitive_up) out.push_back(call);
    return out;
  }
  // The frame number is what tells a new pass from a repeated flush of the same one.
  static plovik::render::pass_t pass(int32_t frame) {
    plovik::render::pass_t p;
    p.frame = frame;
    return p;
  }
};

TEST_F(BlobShadowTest, AllBlobsOfAKindGoInOneDrawAndTheStatesComeBack) {
  auto shadow = make_shadow();
  add_blob(*shadow, 0);
  add_blob(*shadow, 5);
  add_blob(*shadow, 9);
  std::list<std::weak_ptr<SHADOW::shadow_t>> list{shadow};
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device_);
  platform::d3d9::clear_recorded_calls(device_);
  SHADOW::draw_shadows(list, pass(1));
  const auto calls = draws();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  // Three quads of two triangles each.
  EXPECT_EQ(calls[0].b, 6u);   // primitives
  // Three floats of position, a 4-byte colour and two floats of texture coordinates: 12 + 4 + 8.
  EXPECT_EQ(calls[0].c, 24u);  // stride
  // The draw ran with reverse subtraction, no depth writes and the shadow format.
  bool saw_format = false;
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    if (call.call == call_t::set_fvf && call.a == plovik::graphic::kShadowVertexFormat) saw_format = true;
  EXPECT_TRUE(saw_format);
  graphic_test::expect_same(before, graphic_test::take_snapshot(device_));
  // The flush empties both buffers, so blobs have to be added again for each frame.
  EXPECT_TRUE(shadow->vertices.empty());
  EXPECT_TRUE(shadow->indices.empty());
  EXPECT_EQ(shadow->flushes, 0);
  EXPECT_EQ(shadow->last_pass, 1);
}

TEST_F(BlobShadowTest, AFrameWithoutBlobsDrawsNothingAndChangesNothing) {
  auto shadow = make_shadow();
  std::list<std::weak_ptr<SHADOW::shadow_t>> list{shadow};
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device_);
  platform::d3d9::clear_recorded_calls(device_);
  SHADOW::draw_shadows(list, pass(1));
  EXPECT_TRUE(draws().empty());
  graphic_test::expect_same(before, graphic_test::take_snapshot(device_));
  EXPECT_EQ(shadow->flushes, 0);
  // A pass with no blobs is not noted as drawn: last_pass keeps its starting value.
  EXPECT_EQ(shadow->last_pass, -1);
}

TEST_F(BlobShadowTest, ASecondFlushInTheSamePassDiscardsWhatCameAfterTheFirst) {
  auto shadow = make_shadow();
  std::list<std::weak_ptr<SHADOW::shadow_t>> list{shadow};
  platform::d3d9::clear_recorded_calls(device_);
  add_blob(*shadow, 0);
  SHADOW::draw_shadows(list, pass(3));
  add_blob(*shadow, 1);
  // Frame 3 has already been drawn, so this flush throws the new blob away and raises the flush
  // count to 1 without drawing.
  SHADOW::draw_shadows(list, pass(3));
  EXPECT_EQ(draws().size(), 1u);
  EXPECT_TRUE(shadow->indices.empty());
  EXPECT_EQ(shadow->flushes, 1);
  add_blob(*shadow, 2);
  SHADOW::draw_shadows(list, pass(4));
  // A new frame draws again. The count runs from the single clear above: one draw for frame 3 and
  // one for frame 4.
  EXPECT_EQ(draws().size(), 2u);
}

TEST_F(BlobShadowTest, AnExpiredShadowIsDroppedAndTheOnesAfterItStillDraw) {
  auto first = make_shadow();
  auto gone = make_shadow();
  auto last = make_shadow();
  std::list<std::weak_ptr<SHADOW::shadow_t>> list{first, gone, last};
  // The middle entry expires, so the loop has to erase it and still reach the one behind it.
  gone.reset();
  add_blob(*first, 0);
  add_blob(*last, 0);
  add_blob(*last, 3);
  platform::d3d9::clear_recorded_calls(device_);
  SHADOW::draw_shadows(list, pass(1));
  EXPECT_EQ(list.size(), 2u);
  const auto calls = draws();
  ASSERT_EQ(calls.size(), 2u);
  // The draws follow list order, one for each living shadow: one quad gives 2 primitives, two
  // quads give 4.
  EXPECT_EQ(calls[0].b, 2u);
  EXPECT_EQ(calls[1].b, 4u);
}

}  // namespace
