// The critical hit's star flash.
#include "effect/catalogue/crush/crush.h"
#include "effect/recipes/item_builder.h"

namespace {

struct star_piece_t {
  float uv[4];
  bool own_colour;  // the caller's colour, else faint white
  double lifetime;
  int32_t pass;
  float end_size;  // × size
};

// The white piece repeats the first one's part of the texture for the same time, but grows larger
// and goes to the next pass.
constexpr star_piece_t kPieces[] = {
    {{0.5f, 0.5f, 1.0f, 1.0f}, true, 0.4, 5, 7.5f},
    {{0.0f, 0.5f, 0.5f, 1.0f}, true, 0.28, 5, 12.0f},
    {{0.5f, 0.5f, 1.0f, 1.0f}, false, 0.4, 6, 12.0f},
};

}  // namespace

// Only the last piece, the white one, is handed back; a caller cannot reach the two coloured ones
// through the result. For size 1 they swell from nothing to 7.5, 12 and 12.
CBillboard* SpawnCriticalFlash(const D3DXVECTOR3& position, float size, uint32_t colour) {
  CBillboard* last = nullptr;
  for (const star_piece_t& piece : kPieces) {
    BillboardParams params = ItemParams(position, 0.0f, 0.0f, piece.own_colour ? colour : 0x3CFFFFFFu);
    for (int i = 0; i < 4; ++i) params.uv[i] = piece.uv[i];
    last = a_billboard(piece.lifetime, params, piece.pass)
               .texture("recite_0")
               .size_to(EaseSqrt, piece.end_size * size)
               .envelope(0.0f, 0.7f)
               .depth(false)
               .item();
  }
  return last;
}
