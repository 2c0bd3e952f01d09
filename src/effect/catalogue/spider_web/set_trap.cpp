#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/graphic/state_keepers.h"
#include "effect/base/shared_values.h"
#include "effect/catalogue/spider_web/spider_web.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/state_scopes.h"
#include "framework/sound/play_sound_effect.h"

namespace {

constexpr double kRiseEnd = 0.15;
constexpr double kEchoDelay = 1.0;
constexpr int32_t kShadowPass = 6;

}  // namespace

float EaseRiseSqrt15(double t) { return t < kRiseEnd ? static_cast<float>(std::sqrt(t / kRiseEnd)) : 1.0f; }

namespace efEffect {

CSetTrap::CSetTrap(const D3DXVECTOR3& position, float s) : CEffect(5) {
  struct ground_t {
    const char* texture;
    int32_t pass;
    uint32_t colour;
    float end;
  };
  const ground_t grounds[] = {{"circle_02", kShadowPass, shadow_colour, s},
                              {"s_spiderweb", 5, web_colour, 0.8f * s},
                              {"circle_17", 5, web_colour, 1.2f * s}};
  held.reserve(std::size(grounds));
  for (const ground_t& g : grounds) {
    auto item = a_held_item<CPrimitive>(kGrowth, ItemParams(position, 0.0f, 0.0f, g.colour), g.pass);
    item.texture(g.texture).size_to(EaseRiseSqrt15, g.end);
    if (item) held.emplace_back(item.item());
  }
  for (const auto& [texture, half] : {std::pair{"s_spiderweb", 0.8f * s}, std::pair{"circle_17", 1.2f * s}})
    a_primitive(1.0, ItemParams(position, half, half, web_colour), 5)
        .texture(texture)
        .envelope(0.4f, 0.6f)
        .delay(kEchoDelay);
  PlaySoundEffect("ef109b", 100, 0.0);
  PlaySoundEffect("ef075", 100, 0.0);
  PlaySoundEffect("ef107", 100, kEchoDelay);
  // Only its holder ends it, by hiding it.
  endless = true;
  fades_when_hidden = true;
  Register(kRegisterFreeSlot);
}

void CSetTrap::SetVisible(int32_t visible) {
  if (visible == 0) fade_time = kFade;
}

void CSetTrap::Fade(CPrimitive& item) const {
  const uint32_t colour = item.pass == kShadowPass ? shadow_colour : web_colour;
  const double f = 1.0 - fade_elapsed / fade_time;
  const uint32_t alpha = static_cast<uint32_t>(static_cast<double>(colour >> 24) * f);
  item.base.colour = item.current.colour = WithAlpha(colour, alpha);
  item.start_opacity = static_cast<float>(alpha) / 255.0f;
}

bool CSetTrap::Update(double dt) {
  const double step = (time_mask & CurrentTimeMask) != 0 ? dt : 0.0;
  const bool fading = fade_time > 0.0;
  if (fading) fade_elapsed = std::min(fade_time, fade_elapsed + step);
  for (const auto& item : held) {
    if (fading) Fade(*item);
    item->elapsed += step;
    item->Update(step);
  }
  return !(fading && fade_elapsed >= fade_time);
}

bool CSetTrap::Draw() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  plovik::graphic::set_world_transform(identity);
  for (const auto& item : held) {
    if (item->pass == kShadowPass) {
      // The disc multiplies the scene by its colour.
      RenderStateScope source(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      RenderStateScope destination(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      item->Draw();
    } else {
      item->Draw();
    }
  }
  return true;
}

}  // namespace efEffect
