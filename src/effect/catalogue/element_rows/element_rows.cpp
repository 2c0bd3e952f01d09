#include "effect/catalogue/element_rows/element_rows.h"

#include <array>

#include "effect/recipes/item_builder.h"
#include "effect/recipes/kind_table.h"
#include "effect/recipes/variant_table.h"
#include "framework/sound/play_sound_effect.h"

namespace {

using shot_fn = void (*)(const D3DXVECTOR3&, float, double);

struct element_row_t {
  shot_fn shot;  // null: nothing
  int32_t set;   // the kind's own sound set
};

// By kind 0..6.
constexpr variant_table_t<element_row_t, 7> kElements{{{
    {SpawnFireShot, 1},
    {SpawnBallBurstShot, 2},
    {SpawnWindSonicShot, 3},
    {SpawnThunderShot, 4},
    {nullptr, 5},
    {SpawnEarthShot, 6},
    {SpawnIceShot, 7},
}}};

struct row_sound_t {
  const char* name;  // null: none
  int32_t percent;
};

struct row_sounds_t {
  std::array<row_sound_t, 4> five;   // when the count is at least 2
  std::array<row_sound_t, 4> seven;  // when it is 3
};

// By sound set 1..7; any other set plays nothing.
constexpr kind_table_t kRowSounds{
    std::array<row_sounds_t, 7>{{
        {{{{"ef704", 100}}}, {{{"ef703", 100}, {"ef077", 90}}}},
        {{{{"ef933", 100}}}, {{{"ef060", 100}, {"ef061", 100}, {"ef082", 100}, {"ef077", 90}}}},
        {{{{"ef121", 100}}}, {{{"ef077", 90}}}},
        {{{{"ef153", 100}, {"ef931", 100}, {"ef930b", 95}}}, {{{"ef803", 100}}}},
        {},
        {{{{"ef073", 100}, {"ef810", 100}, {"ef803", 100}, {"ef806", 100}}}, {{{"ef077", 90}}}},
        {{{{"ef806", 100}, {"ef803", 100}}}, {{{"ef382", 90}}}},
    }},
    row_sounds_t{}};

// The pairs beyond the centre: distance in spacings, size factor, delay.
struct row_pair_t {
  float out;
  float scale;
  double delay;
};
constexpr std::array<row_pair_t, 3> kPairs{{{1.0f, 0.9f, 0.18}, {2.0f, 0.8f, 0.36}, {3.0f, 0.7f, 0.54}}};

void play(const std::array<row_sound_t, 4>& sounds) {
  for (const row_sound_t& sound : sounds)
    if (sound.name) PlaySoundEffect(sound.name, sound.percent, 0.0);
}

}  // namespace

void SpawnElementRow(const D3DXVECTOR3& p, int32_t set, float s, int32_t kind, int32_t count) {
  // Battle data gives kinds 0..6; any other is taken as kind 4, nothing.
  const element_row_t* element = kElements.find(kind);
  if (!element || !element->shot) return;
  element->shot(p, s, 0.0);
  const float g = s < 4.0f ? 4.0f : s;
  // A row of five has the first two pairs, a row of seven all three.
  const size_t pairs = count >= 3 ? 3 : count >= 2 ? 2 : 0;
  for (size_t i = 0; i < pairs; ++i) {
    const row_pair_t& pair = kPairs[i];
    const D3DXVECTOR3 offset(pair.out * g, 0.0f, 0.0f);
    element->shot(p + offset, pair.scale * s, pair.delay);
    element->shot(p - offset, pair.scale * s, pair.delay);
  }
  const row_sounds_t& sounds = kRowSounds[set];
  if (count >= 2) play(sounds.five);
  if (count >= 3) play(sounds.seven);
}

void SpawnElementSpell(element_t kind, element_strength_t strength, const D3DXVECTOR3& p, float s) {
  const element_row_t* element = kElements.find(static_cast<int32_t>(kind));
  if (!element) return;
  SpawnElementRow(p, element->set, s, static_cast<int32_t>(kind), static_cast<int32_t>(strength));
}

void SpawnTripleCircleFlash(const D3DXVECTOR3& p, float s) {
  constexpr double kApart = 0.043333333;
  for (int i = 0; i < 3; ++i) {
    a_billboard(0.13, ItemParams(p, s, s, 0xFFFFFFFFu), 5)
        .texture("circle_02")
        .envelope(0.2f, 0.9f)
        .delay(kApart * i)
        .depth(false);
    a_billboard(0.13, ItemParams(p, s, s, 0xA0FFFFFFu), 5)
        .texture("circle_11")
        .envelope(0.2f, 0.9f)
        .delay(0.104 + kApart * i)
        .depth(false);
  }
}
