/*
 * Composes one-shot effects from many small primitives whose delays spread them over time, so a
 * single call sets up the whole show. The three column entry points share SpawnColumns and differ
 * only in the settings row they hand it; it stacks rings, scatters motes, then plays sounds. The
 * fountain stands apart, laying out its wind swirls in advance and adding a spray of sparks. No
 * state is kept here between calls, but the random draws are taken in a set order, so moving one
 * changes what later items receive.
 */
#include "effect/catalogue/ring_columns/ring_columns.h"

#include <cmath>
#include <cstdint>

#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace ring_columns_local {

constexpr float kColumnHeight = 9.0f;
constexpr int kRings = 10;
// Ten delay steps at 0.05 s put the last motes of a column 0.45 s after the first.
constexpr int kMoteDelays = 10;
constexpr double kMoteSpacing = 0.05;
// Rows take a prefix of this list, so order matters: a count of 3 leaves out "ef107". A row's
// count must not exceed the four entries here.
constexpr const char* kColumnSounds[] = {"ef805", "ef071", "ef108", "ef107"};

// What a column spawner makes: the ring columns are a circle of five round
// the large one, or the large one alone.
struct column_row_t {
  bool circle;
  int motes_per_delay;
  int sounds;  // the first n of kColumnSounds
};

constexpr column_row_t kSingle{false, 1, 3};
constexpr column_row_t kDense{false, 2, 3};
constexpr column_row_t kCircle{true, 3, 4};

void SpawnColumns(const column_row_t& row, const D3DXVECTOR3& p, float s) {
  if (row.circle) {
    for (int i = 0; i < 5; ++i) {
      // The factor is 2π / 5, which sets the columns 72 degrees apart, with the first on the +z
      // side.
      const float a = static_cast<float>(i) * 1.2566371f;
      // Distance 0.6 s plus half-size 0.4 s reaches exactly s, so the small columns stay within
      // the reach of the large one.
      SpawnTurningRingColumn(p + 0.6f * s * D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a)), "s_ring0", 0.4f * s,
                             kColumnHeight);
    }
    SpawnTurningRingColumn(p, "circle_04", s, kColumnHeight);
  } else {
    SpawnTurningRingColumn(p, "s_ring0", s, kColumnHeight);
  }
  for (int i = 0; i < kMoteDelays; ++i)
    for (int j = 0; j < row.motes_per_delay; ++j)
      SpawnRisingMote(p, s, kColumnHeight, s / 6.0f, kMoteSpacing * i);
  for (int i = 0; i < row.sounds; ++i) PlaySoundEffect(kColumnSounds[i], 100, 0);
}

// The fountain's swirls: at most this many, whatever the duration (one per
// 0.1 s, so about seven minutes of swirls).
constexpr double kMaxSwirls = 4096;

}  // namespace ring_columns_local

void SpawnTurningRingColumn(const D3DXVECTOR3& position, const char* texture, float size, float height) {
  using namespace ring_columns_local;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < kRings; ++i) {
    // Each ring starts 0.06 rad ahead of the one below and sweeps the same 0.4 rad, so the twist
    // between neighbours holds: ring 9 goes from 0.54 to 0.94.
    const float turn = 0.06f * static_cast<float>(i);
    // Dividing by ten, not nine, leaves the top ring a tenth short of the full height: at height 9
    // it sits at 8.1.
    BillboardParams params = ItemParams(
        position + D3DXVECTOR3(0.0f, static_cast<float>(i) / 10.0f * height, 0.0f), size, size, 0x502828C8u);
    params.rotation = turn;
    a_primitive(1.4, params, 5)
        .texture(texture)
        .axis(up)
        .rotate_to(EaseLinear, turn + 0.4f)
        .envelope(0.1f, 0.7f)
        .delay(0.06 * i);
  }
}

void SpawnRisingMote(const D3DXVECTOR3& position, float size, float height, float width, double delay) {
  const double lifetime = 0.8 + 0.4 * draw::T();
  const float k = 0.2f * draw::R() + 1.0f;
  // The square root spreads motes evenly over the disc's area; a plain draw would crowd them at
  // the centre. A draw of 0.25 lands at half the radius.
  const float radius = k * size * std::sqrt(draw::R());
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 start =
      position + D3DXVECTOR3(radius * std::cos(theta), height / 5.0f, radius * std::sin(theta));
  a_billboard(lifetime, ItemParams(start, 0.0f, 0.0f, 0x646464C8u), 5)
      .texture("ball_02")
      .size_to(EaseLinear, width, 4.0f * width)
      .move_to(EaseLinear,
               [&] {
                 // The rise is 0.8 to 1.6 heights above the start, so at height 9 a mote starts at
                 // 1.8 and ends between 9 and 16.2, at or above the nominal top.
                 return D3DXVECTOR3(start.x, position.y + height / 5.0f + (0.8f * draw::R() + 0.8f) * height,
                                    start.z);
               })
      .envelope(0.1f, 0.8f)
      .delay(delay);
}

void SpawnRingColumnMotes(const D3DXVECTOR3& position, float size) {
  ring_columns_local::SpawnColumns(ring_columns_local::kSingle, position, size);
}

void SpawnRingColumnMotes2(const D3DXVECTOR3& position, float size) {
  ring_columns_local::SpawnColumns(ring_columns_local::kDense, position, size);
}

void SpawnRingColumnCircle(const D3DXVECTOR3& position, float size) {
  ring_columns_local::SpawnColumns(ring_columns_local::kCircle, position, size);
}

void SpawnPurpleFountain(const D3DXVECTOR3& position, float s, double duration) {
  using namespace ring_columns_local;
  // NaN and negative durations make no swirls; huge ones are capped.
  const double swirls = duration >= 0.0 ? std::fmin(std::trunc(duration / 0.1), kMaxSwirls) : 0.0;
  // The value already lies between 0 and 4096, so the cast cannot overflow. A duration of 0.35 s
  // gives 3 swirls.
  const int n = static_cast<int>(swirls);
  // All swirls are made now; a negative elapsed time holds each back, so swirl 3 begins after 0.3
  // s. One that could not be made is skipped and leaves the others' timing alone.
  for (int i = 0; i < n; ++i)
    if (CPrimitive* swirl = SpawnWindPrimitive(position, 0xA06464C8u, 0.1f * s, 1.2f * s, 5, 0.8))
      swirl->elapsed = -0.1 * i;
  for (int i = 0; i < 20; ++i) {
    const float a_size = 0.4f * draw::R() + 0.1f;
    // The remainder is at most 114, so alpha stays within 140 to 254 and cannot spill out of its
    // byte.
    const uint32_t colour = WithAlpha(0x006464C8u, 140u + draw::W() % 115u);
    const double lifetime = 0.6 + 0.3 * draw::T();
    a_billboard(lifetime, ItemParams(position, a_size, a_size, colour), 5)
        .texture("ball_03")
        .fly(
            EaseLinear,
            [&] {
              // The speed v shapes the sideways spread, while the rise has a base of its own that
              // grows with s. At s = 8 that base is 15 to 30 and the sine term shifts it by 5 at
              // most, so each spark starts upwards.
              const float v = 5.0f - 4.0f * draw::R();
              const float a = draw::kTwoPi * draw::R();
              const float b = draw::kTwoPi * draw::R();
              const float m = (draw::R() + 1.0f) * s / 8.0f;
              const float rise = v * std::sin(a) + (15.0f * draw::R() + 15.0f) * s / 8.0f;
              return D3DXVECTOR3(v * std::cos(b) * std::cos(a) * m, rise, v * std::sin(b) * std::cos(a) * m);
            },
            D3DXVECTOR3(0.0f, -30.0f, 0.0f))
        .envelope(0.0f, 0.7f);
  }
  PlaySoundEffect("ef600", 100, 0);
}
