// The ground rings: three levels of flat rings, one or two to a level, that
// spiral in, shrink away or bounce, as rows of one recipe.
#include <array>
#include <span>

#include "effect/catalogue/status_bursts/status_bursts.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace ground_rings_local {

using namespace status_bursts;

struct ring_look_t {
  const char* texture;
  uint32_t colour;
};

struct timed_sound_t {
  const char* name;
  double at;
};

struct ring_row_t {
  std::array<ring_look_t, 2> looks;
  int look_count;
  double lifetime;
  bool spiral;         // the position winds in to the level's centre
  EaseFunc size_ease;  // the size goes to `end_size` × size
  float end_size;
  float fall_from;  // the alpha envelope rises over 0.2, falls from here
  std::array<timed_sound_t, 5> sounds;
  int sound_count;
};

constexpr float kThirdTurn = 2.0943952f;
constexpr float kTurn = 6.2831855f;

constexpr ring_row_t kSpiral{{{{"circle_17", 0xFF643296u}}}, 1, 2.0, true, EaseLateRise65, 0.0f, 1.0f,
                             {{{"ef075", 0.0}, {"ef075b", 0.15}, {"ef075b", 0.3}, {"ef098", 1.3}, {"ef103", 1.3}}},
                             5};
constexpr ring_row_t kShrink{{{{"circle_17", 0xFFC86432u}, {"circle_11", 0xFFC83232u}}}, 2, 1.4, false,
                             EaseLateRise30, 0.0f, 1.0f, {{{"ef098", 0.0}, {"ef103", 0.42}}}, 2};
constexpr ring_row_t kBounce{{{{"circle_17", 0xFFC86496u}, {"circle_11", 0xFF50283Cu}}}, 2, 1.4, false,
                             EaseHopSettle, 0.5f, 0.9f, {{{"ef098", 0.0}, {"se027", 0.28}, {"se027", 0.84}}}, 3};

void SpawnGroundRings(const ring_row_t& row, const D3DXVECTOR3& position, float size) {
  for (int k = 0; k < 3; ++k) {
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, static_cast<float>(k) * size / 4.0f, 0.0f);
    for (const ring_look_t& look : std::span(row.looks).first(row.look_count))
      a_primitive(row.lifetime, ItemParams(at, size, size, look.colour), 5)
          .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
          .texture(look.texture)
          .then([&](CPrimitive& ring) {
            if (!row.spiral) return;
            ring.position_channel.set(TweenSpiral, EaseHoldThenFall);
            ring.position_channel.a[0] = 2.0f * size;
            ring.position_channel.a[1] = static_cast<float>(k) * kThirdTurn;
            ring.position_channel.a[2] = kTurn;
          })
          .size_to(row.size_ease, row.end_size * size)
          .envelope(0.2f, row.fall_from);
  }
  for (const timed_sound_t& sound : std::span(row.sounds).first(row.sound_count))
    PlaySoundEffect(sound.name, 100, sound.at);
}

}  // namespace ground_rings_local

void SpawnSpiralRings(const D3DXVECTOR3& position, float size) {
  ground_rings_local::SpawnGroundRings(ground_rings_local::kSpiral, position, size);
}

void SpawnShrinkRings(const D3DXVECTOR3& position, float size) {
  ground_rings_local::SpawnGroundRings(ground_rings_local::kShrink, position, size);
}

void SpawnBounceRings(const D3DXVECTOR3& position, float size) {
  ground_rings_local::SpawnGroundRings(ground_rings_local::kBounce, position, size);
}
