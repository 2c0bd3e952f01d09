#include "effect/catalogue/spider_web/spider_web.h"

#include <utility>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr int kFlashes = 6;
constexpr double kFlashApart = 0.1;

}  // namespace

void SpawnSpiderWeb(const D3DXVECTOR3& position, float s) {
  for (const auto& [texture, half] : {std::pair{"s_spiderweb", 0.8f * s}, std::pair{"circle_17", 1.2f * s}})
    a_primitive(1.2, ItemParams(position, half, half, efEffect::CSetTrap::kWebColour), 5)
        .texture(texture)
        .envelope(0.4f, 0.6f);
  for (int i = 0; i < kFlashes; ++i) {
    BillboardParams params = ItemParams(position, 0.0f, 0.0f, 0x646464C8u);
    params.rotation = draw::kTwoPi * draw::R();
    a_primitive(0.6, params, 5)
        .texture("s_spiderweb")
        .size_to(EaseSqrt, 1.5f * s)
        .envelope(0.0f, 0.6f)
        .delay(kFlashApart * i);
  }
  for (const char* sound : {"ef107", "ef075b", "ef098", "ef103"}) PlaySoundEffect(sound, 100, 0.0);
}
