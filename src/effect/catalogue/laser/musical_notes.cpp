/*
 * Makes one bobbing, swelling note billboard from a sheet of pictures. SpawnMusicalNoteAround
 * picks a random place near a point, and a random picture if asked, then hands both to
 * SpawnMusicalNote, which draws the variations in size, tilt and movement.
 */
#include <cmath>

#include "effect/catalogue/laser/laser.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "plib/xorshift_int.h"

namespace draw = efEffect::smoke_random;

namespace musical_notes_local {

constexpr int32_t kCells = 16;  // the 4 × 4 sheet
constexpr int32_t kRandomCells = 12;

}  // namespace musical_notes_local

CBillboard* SpawnMusicalNote(const D3DXVECTOR3& p, int32_t n, float r) {
  using namespace musical_notes_local;
  const float bob = draw::R();
  const float s = (0.8f + 0.2f * draw::R()) * r;
  const float swell = (1.1f + 0.4f * draw::R()) * s;
  BillboardParams params = ItemParams(p, s, s, 0xFFFFFFFFu);
  params.rotation = 0.6283185f * draw::R() - 0.3141593f;
  // An index off the sheet would address cells beyond its edges: it wraps.
  const int32_t cell = (n % kCells + kCells) % kCells;
  // Column and row of the cell: index 6 gives column 2, row 1, so the corner is (0.5, 0.25), and
  // index -1 wraps to 15, the last cell.
  params.uv[0] = static_cast<float>(cell % 4) * 0.25f;
  params.uv[1] = static_cast<float>(cell / 4) * 0.25f;
  params.uv[2] = params.uv[0] + 0.25f;
  params.uv[3] = params.uv[1] + 0.25f;
  return a_billboard(0.8, params, 2)
      .texture("musical01")
      .move_to(EaseAbsSin2, p + D3DXVECTOR3(0.0f, (2.0f * bob - 1.0f) * r, 0.0f))
      .size_to(EaseAbsSin4, swell)
      .envelope(0.1f, 0.9f)
      .depth(true)
      .item();
}

CBillboard* SpawnMusicalNoteAround(const D3DXVECTOR3& p, int32_t n, float r) {
  using namespace musical_notes_local;
  const float theta = draw::kTwoPi * draw::R();
  // The square root spreads notes evenly by area: a quarter of the draws give l below r, and that
  // inner disc is a quarter of the full one of radius 2r.
  const float l = std::sqrt(draw::R()) * 2.0f * r;
  const float h = (1.0f + draw::R()) * r;
  // Always on the near side of P.
  const D3DXVECTOR3 at = p + D3DXVECTOR3(l * std::cos(theta), h, l * (-std::fabs(std::sin(theta)) - 0.1f));
  if (n < 0) n = plovik::Xorshift::random_int() % kRandomCells;
  return SpawnMusicalNote(at, n, r);
}
