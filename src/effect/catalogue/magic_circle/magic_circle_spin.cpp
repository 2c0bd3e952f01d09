/*
 * Builds a one-shot spell from a table of four circles and a delayed flash, then plays two sounds.
 * One loop gives every table row the same swell and timing, so a coloured circle and its dark copy
 * stay aligned. Nothing is returned or kept for the caller.
 */
#include <cstdint>

#include "effect/catalogue/magic_circle/magic_circle.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace magic_circle_local {

// One of the four circles: its pass, picture, colour and turning way.
struct circle_row_t {
  int32_t pass;
  const char* texture;
  uint32_t colour;
  float turns;
};

constexpr circle_row_t kCircles[] = {
    {5, "magic_01", 0xDCC86432u, 1.0f},
    {6, "magic_01", 0x78000000u, 1.0f},  // its dark copy
    {5, "magic_02", 0xDCC83232u, -1.0f},
    {6, "magic_02", 0x78000000u, -1.0f},
};

// Both the swell and the turn are done at this fraction of the life.
constexpr float kDoneAt = 0.6f;

}  // namespace magic_circle_local

void SpawnMagicCircleSpin(const D3DXVECTOR3& p, float s) {
  using namespace magic_circle_local;
  for (const circle_row_t& row : kCircles)
    a_billboard(2.0, ItemParams(p, s, s, row.colour), row.pass)
        .texture(row.texture)
        .then([s](CBillboard& circle) {
          circle.size_channel.set(TweenVec2Fraction, EaseSqrt);
          circle.size_channel.a[0] = circle.size_channel.a[1] = 2.0f * s;
          circle.size_channel.b[0] = kDoneAt;
        })
        .then([&row](CBillboard& circle) {
          circle.rotation_channel.set(TweenFloatFraction, EaseRoot8);
          // 4π radians, with the row's sign choosing the way round.
          circle.rotation_channel.a[0] = row.turns * 12.566371f;
          circle.rotation_channel.b[0] = kDoneAt;
        })
        .envelope(0.2f, 0.8f)
        .depth(false);
  // The 1.2 s delay equals kDoneAt times the circles' 2.0 s life, so the flash starts just as they
  // stop growing; a change to either number needs the other adjusted.
  a_billboard(0.7, ItemParams(p, 2.0f * s, 2.0f * s, 0x50C86432u), 5)
      .texture("magic_01")
      .size_to(EaseSqrt, 2.6f * s)
      .envelope(0.1f, 0.5f)
      .depth(false)
      .delay(1.2);
  PlaySoundEffect("ef096b", 100, 0);
  PlaySoundEffect("ef098", 100, 0);
}
