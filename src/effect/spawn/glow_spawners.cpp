/*
 * Turns four fixed styles of swelling, fading quad into one build sequence. Each public function
 * picks a row of a constant table and passes its arguments to a shared template. The row decides
 * the easing, the depth test and possibly the pass, while the template argument decides the class
 * of the item.
 */
#include "effect/spawn/glow_spawners.h"

#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"

namespace {

// The names index kGlows, so their order must match its rows; a new style needs an entry at the
// same place in both.
enum class glow_t { billboard, billboard_root4, primitive_root4, moving_primitive };

struct glow_row_t {
  bool primitive;
  EaseFunc size_ease;
  bool depth_test;
  int32_t fixed_pass;  // −1: the caller's pass
};

const variant_table_t<glow_row_t, 4> kGlows{{{
    {false, EaseSqrt, false, -1},
    {false, EaseRoot4, false, -1},
    {true, EaseRoot4, true, -1},
    {true, EaseSqrt, true, 5},
}}};

// Made with size and pivot 0, handed over, then: the texture, the size and
// opacity channels, the depth flag and last the axis for a normal.
template <class Item>
Item* spawn_glow(const glow_row_t& row, const char* texture, const float position[3], float size,
                 uint32_t colour, int32_t pass, double lifetime, const float* normal) {
  // The zero size is the start of the growth: for a size of 8, a quarter of the life gives 4 with
  // the square root and about 5.7 with the fourth root.
  const BillboardParams params = ItemParams(D3DXVECTOR3(position[0], position[1], position[2]), 0, 0, colour);
  // Testing for 0 or more keeps pass 0 usable as a fixed pass.
  return an_item<Item>(lifetime, params, row.fixed_pass >= 0 ? row.fixed_pass : pass)
      .texture(texture)
      .size_to(row.size_ease, size)
      .envelope(0.0f, 0.7f)
      .depth(row.depth_test)
      .then([normal](Item& item) {
        // Decided at compile time, so the billboard version never compiles the axis members, which
        // it need not have.
        if constexpr (std::is_base_of_v<CPrimitive, Item>) {
          // Without a normal the primitive keeps the orientation it was made with.
          if (normal) {
            item.set_axis(D3DXVECTOR3(normal[0], normal[1], normal[2]));
            item.align_to_axis = 1;
          }
        }
      })
      .item();
}

}  // namespace

CBillboard* SpawnBillboard(const char* texture, const float position[3], float size, uint32_t colour,
                           int32_t pass, double lifetime) {
  return spawn_glow<CBillboard>(kGlows[glow_t::billboard], texture, position, size, colour, pass, lifetime,
                                nullptr);
}

CBillboard* SpawnBillboardRoot4(const char* texture, const float position[3], float size, uint32_t colour,
                                int32_t pass, double lifetime) {
  return spawn_glow<CBillboard>(kGlows[glow_t::billboard_root4], texture, position, size, colour, pass,
                                lifetime, nullptr);
}

CPrimitive* SpawnPrimitiveRoot4(const char* texture, const float position[3], float size, uint32_t colour,
                                int32_t pass, double lifetime) {
  return spawn_glow<CPrimitive>(kGlows[glow_t::primitive_root4], texture, position, size, colour, pass,
                                lifetime, nullptr);
}

CPrimitive* SpawnMovingPrimitive(const char* texture, const float position[3], float size, uint32_t colour,
                                 const float* normal, double lifetime) {
  // The pass of 0 is a filler: this row fixes pass 5, which wins over the argument.
  return spawn_glow<CPrimitive>(kGlows[glow_t::moving_primitive], texture, position, size, colour, 0, lifetime,
                                normal);
}
