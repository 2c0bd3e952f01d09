/*
 * Builds bursts of spinning "wind_00" quads out of staggered repetitions. One template lays out
 * the swirl, its after-swirl and an optional flash for each repetition; the item type decides
 * whether they face the camera or lie on the floor. The hit and flash spawners wrap these bursts
 * with fixed colours, counts and sounds.
 */
#include <new>

#include "effect/catalogue/fire_spiral/fire_spiral.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/stage_tweens.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace wind_burst_local {

constexpr double kLife = 0.6;
constexpr double kApart = 0.05;
// Equals kLife × kStageAt (0.6 × 0.2 = 0.12 s), so the after-swirl starts just as the swirl stops
// growing and turning. Change one of the three and the handover no longer lines up.
constexpr double kAfterLag = 0.12;
constexpr float kStartTurn = -1.2566371f;  // −0.4 π
constexpr float kEndTurn = -4.0840707f;    // −1.3 π
constexpr float kStageAt = 0.2f;           // the swirl is done at a fifth of its life
constexpr uint32_t kFlashColour = 0x50FFFFFFu;

// The colours of a burst's three items.
struct burst_colours_t {
  uint32_t swirl;
  uint32_t after;
};

// A "wind_00" quad of the burst: a camera-facing billboard, or a primitive
// lying flat on the floor.
template <class Item>
item_builder_t<Item> BurstItem(const D3DXVECTOR3& p, float half, float turn, uint32_t colour, double delay) {
  BillboardParams params = ItemParams(p, half, half, colour);
  params.rotation = turn;
  auto item = an_item<Item>(kLife, params, 5);
  item.texture("wind_00").depth(false).delay(delay);
  return item;
}

// Repetition i starts at 0.05 × i s, so a count of 3 starts swirls at 0, 0.05 and 0.10 s and
// after-swirls at 0.12, 0.17 and 0.22 s. A count of zero or less spawns nothing.
template <class Item>
void Burst(const D3DXVECTOR3& p, const burst_colours_t& colours, float b, int32_t count, float flash) {
  for (int32_t i = 0; i < count; ++i) {
    const double start = kApart * i;
    BurstItem<Item>(p, b, kStartTurn, colours.swirl, start)
        .then([b](Item& swirl) {
          swirl.size_channel.set(TweenVec2TwoStage, EaseLinear);
          swirl.size_channel.a[0] = swirl.size_channel.a[1] = 2.0f * b;
          swirl.size_channel.b[0] = kStageAt;
          swirl.size_channel.b[1] = 2.0f * b;  // the second stage holds
        })
        .then([](Item& swirl) {
          swirl.rotation_channel.set(TweenFloatStage, EaseLinear);
          swirl.rotation_channel.a[0] = kEndTurn;
          swirl.rotation_channel.b[0] = kStageAt;
        })
        .envelope(0.1f, 0.7f);
    // Takes over at the size and angle the swirl has reached: for b = 1 the swirl grows from 1 to
    // 2, and this one goes on from 2 to 3.2.
    BurstItem<Item>(p, 2.0f * b, kEndTurn, colours.after, start + kAfterLag)
        .size_to(EaseLinear, 3.2f * b)
        .envelope(0.0f, 0.5f);
    // The flash factor multiplies 2b, so 3.2 ends at 6.4b; zero or less leaves the flash out.
    if (flash > 0.0f)
      BurstItem<Item>(p, 2.0f * b, kEndTurn, kFlashColour, start + kAfterLag)
          .size_to(EaseSqrt, 2.0f * b * flash)
          .envelope(0.0f, 0.5f);
  }
}

void Sounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, 0);
}

}  // namespace wind_burst_local

void SpawnWindBurst(const D3DXVECTOR3& p, uint32_t colour, float b, int32_t count, float flash) {
  using namespace wind_burst_local;
  // The after-swirl keeps the swirl's RGB at 0.4 of its alpha.
  const uint32_t after = WithAlpha(colour, static_cast<uint32_t>((colour >> 24) * 0.4));
  Burst<CBillboard>(p, {colour, after}, b, count, flash);
}

void SpawnFloorWindBurst(const D3DXVECTOR3& p, float b, float flash) {
  using namespace wind_burst_local;
  // The second colour follows the 0.4 alpha rule by hand: 0xC8 is 200, and 200 × 0.4 = 80 is 0x50.
  Burst<CPrimitive>(p, {0xC8C85032u, 0x50C85032u}, b, 3, flash);
}

void SpawnWindBurstHit(const D3DXVECTOR3& p, float s) {
  SpawnWindBurst(p, 0xC8C85032u, s, 3, 3.2f);
  wind_burst_local::Sounds({"sb021", "ef908", "ef909", "ef044"});
}

void SpawnWindBurstFlash(const D3DXVECTOR3& p, float s) {
  // A negative elapsed time holds the second flash back by 0.08 s.
  for (const double delay : {0.0, 0.08})
    if (CBillboard* flash = SpawnBillboard("circle_04", &p.x, 3.8f * s, 0x50FF6446u, 5, 0.4))
      flash->elapsed = -delay;
  new (std::nothrow) efEffect::CConcentrate(p, 0x78FFFFFFu, 5, 0.15, 0.005, 9.0f * s, 0.2f);
  SpawnWindBurst(p, 0xC8C86432u, s, 5, 3.2f);
  wind_burst_local::Sounds({"sb022", "ef908", "ef909", "ef933", "ef044", "ef703"});
}

void SpawnFloorWindBurstHit(const D3DXVECTOR3& p, float s) {
  SpawnFloorWindBurst(p, s, 3.2f);
  wind_burst_local::Sounds({"sb021", "ef908", "ef909", "ef044"});
}
