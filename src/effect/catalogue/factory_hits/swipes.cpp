// Swipe sparks: the request's own spark, and the flurry of them.
#include <algorithm>
#include <cmath>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/kind_table.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace swipes_parts {

struct swipe_colours_t {
  uint32_t streak, glow;
};

// Matches the first two columns of kSwipe in the kind colours except for other kinds, where the
// streak's alpha is 0x78 and not 0x8C.
const kind_table_t<swipe_colours_t, 6> kSwipeSparkColours{{{{0xB4C83232, 0xFFC83232},
                                                            {0xB43232C8, 0xFF3232C8},
                                                            {0x7864F064, 0xC864F064},
                                                            {0x64969632, 0xC8969632},
                                                            {0xA0643296, 0xF0643296},
                                                            {0x6EC86432, 0xDCC86432}}},
                                                          {0x786464C8, 0xC86464C8}};

constexpr double kSwipeLifetime = 0.2;
constexpr double kSwipeApart = 0.05;

// The height starts at 0, so the items open up through their size_to.
BillboardParams turned(const D3DXVECTOR3& p, float width, uint32_t colour, float angle) {
  BillboardParams params = ItemParams(p, width, 0.0f, colour);
  params.rotation = angle;
  return params;
}

}  // namespace swipes_parts

// Makes four billboards with one angle and one delay: a streak that narrows from 0.25 s to nothing
// while stretching to 5 s, two glows, and a spark that flies off.
void SpawnSwipeSparks(const EffectRequest& request, double delay) {
  using namespace swipes_parts;
  const swipe_colours_t& colours = kSwipeSparkColours[request.parameter3.truncated()];
  const float a = RequestAngle(request);
  const float s = request.size;
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  a_billboard(kSwipeLifetime, turned(p, 0.25f * s, colours.streak, a), 5)
      .texture("ball_03")
      .size_to(EaseLinear, 0.0f, 5.0f * s)
      .envelope(0.1f, 0.7f)
      .delay(delay)
      .depth(false);
  for (const auto& [texture, size] : {std::pair{"ball_02", 0.9f}, std::pair{"hit1", 1.2f}})
    a_billboard(kSwipeLifetime, turned(p, 0.0f, colours.glow, a), 5)
        .texture(texture)
        .size_to(EaseSqrt, size * s)
        .envelope(0.0f, 0.7f)
        .delay(delay)
        .depth(false);
  const float long_s = 1.5f * s;
  // The spark travels 4 s in the xy plane along (sin a, cos a), so angle 0 sends it towards +y
  // while z stays put.
  a_billboard(kSwipeLifetime, turned(p, 0.15f * long_s, colours.glow, a), 5)
      .texture("hit2")
      .size_to(EaseLinear, 0.05f * long_s, long_s)
      .move_to(EaseLinear, p + 4.0f * s * D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f))
      .envelope(0.0f, 0.7f)
      .delay(delay)
      .depth(false);
}

// A count of zero or less still makes one swipe, and kMultiSwipeLimit caps large ones.
int32_t MultiSwipeCount(const EffectRequest& request) {
  // A NaN count reads as 0 here, so it makes the one swipe.
  return std::clamp(request.parameter2.truncated(), 1, kMultiSwipeLimit);
}

void SpawnMultiSwipeHit(const EffectRequest& request) {
  using namespace swipes_parts;
  const int32_t n = MultiSwipeCount(request);
  // Works on a copy, since parameter 2 holds the count in the caller's request and is overwritten
  // here. Parameter 3 is fixed at 3, so the flurry uses the third colour row whatever kind was
  // asked for.
  EffectRequest swipe = request;
  swipe.parameter2 = effect_word_t::of_float(90.0f);
  swipe.parameter3 = effect_word_t::of_float(3.0f);
  SpawnSwipeSparks(swipe, 0.0);
  PlaySoundEffect("sb024", 100, 0.0);
  const float s = request.size;
  // Starts at 1 because the swipe at the exact point is already made.
  for (int32_t i = 1; i < n; ++i) {
    const float r1 = RandomFraction();
    const float r2 = RandomFraction();
    // Offsets are taken from the original position, so they do not add up from swipe to swipe.
    // With r2 = 0.75 and s = 2, x moves by 0.5; y has twice the range.
    swipe.position[0] = request.position[0] + (r2 - 0.5f) * s;
    swipe.position[1] = request.position[1] + (2.0f * r1 - 1.0f) * s;
    swipe.position[2] = request.position[2];
    // The spark and its sound share this delay: i = 3 gives 0.15. A spark lives 0.2, so neighbours
    // overlap.
    const double delay = kSwipeApart * i;
    SpawnSwipeSparks(swipe, delay);
    PlaySoundEffect("sb024", 100, delay);
  }
}
