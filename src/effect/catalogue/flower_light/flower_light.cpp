/*
 * Emits the items of a lasting ground light from four emitters, each run on its own interval by
 * Update. An emitter reads the position and scale at the moment it fires, so a change made by the
 * holder shows in the items made afterwards. Random values are drawn in a fixed order, which is
 * why they are taken in separate statements or inside the chain.
 */
#include "effect/catalogue/flower_light/flower_light.h"

#include <cmath>

#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr uint32_t flower_colour(uint32_t alpha) { return WithAlpha(efEffect::CFlowerLight::kRgb, alpha); }

// A flat primitive and a camera-facing billboard of the same record, each
// set up by `setup` (its chain).
template <class Setup>
void flat_and_facing(double lifetime, const BillboardParams& params, Setup&& setup) {
  // The setup runs twice, on two different item types, so callers pass a generic lambda, and it
  // should give the same result each time.
  setup(a_primitive(lifetime, params, 5));
  setup(a_billboard(lifetime, params, 5));
}

}  // namespace

namespace efEffect {

CFlowerLight::CFlowerLight(const D3DXVECTOR3& at, float size) : CResident<CEffect>(16) {
  position = at;
  scale = size;
  // Nothing but its holder ends it.
  endless = true;
  Register(kRegisterFreeSlot);
}

bool CFlowerLight::Update(double step) {
  // Tested before the switch, so a light that is switched off can still be ended by its holder.
  if (hidden()) return false;
  if (!emitting) return true;
  const auto each = [&](double interval, void (CFlowerLight::*emit)()) {
    ForEachTick(interval, elapsed, step, [&](unsigned) {
      (this->*emit)();
      // Always carries on, so a long step emits once for every tick it covers.
      return true;
    });
  };
  each(kGlowInterval, &CFlowerLight::EmitGlow);
  each(kRingInterval, &CFlowerLight::EmitRing);
  each(kGlowInterval, &CFlowerLight::EmitStreak);
  each(kGlowInterval, &CFlowerLight::EmitMote);
  return true;
}

void CFlowerLight::EmitGlow() {
  const float half = 0.9f * scale;
  flat_and_facing(0.5, ItemParams(position, half, half, flower_colour(0x28)),
                  [](auto&& item) { item.texture("circle_02").envelope(0.1f, 0.7f); });
}

void CFlowerLight::EmitRing() {
  const float end = 1.2f * scale;
  // A ring lives 2.4 s and a new one comes every 0.9 s, so two or three overlap once the light is
  // running.
  flat_and_facing(2.4, ItemParams(position, 0.0f, 0.0f, flower_colour(0x3C)), [end](auto&& item) {
    item.texture("circle_11").size_to(EaseSqrt, end).envelope(0.1f, 0.7f);
  });
}

void CFlowerLight::EmitStreak() {
  const float s = scale;
  const float w = (0.2f + 0.2f * draw::R()) * s;
  const float r = 0.9f * (0.9f + 0.1f * draw::R()) * s;
  const float a = draw::kTwoPi * draw::R();
  const float c = std::cos(a), sn = std::sin(a);
  const D3DXVECTOR3 q = position + D3DXVECTOR3(r * c, 0.0f, r * sn);
  // Filled in by the callable given to `move_to` and read by `stand_along`, so those two must stay
  // in this order.
  D3DXVECTOR3 end;
  a_primitive(1.2, ItemParams(q, 0.1f * w, 2.0f * w, flower_colour(0x78)), 5)
      .texture("ball_03")
      .move_to(EaseLinear,
               [&] {
                 // The end lies 1.125 times as far out as the start, on the same angle. With scale
                 // 2 and every draw 0.5, the streak goes from radius 1.71 to about 1.92 and rises
                 // 2.25.
                 end = position +
                       D3DXVECTOR3(1.125f * r * c, 0.5f * (1.8f + 0.9f * draw::R()) * s, 1.125f * r * sn);
                 return end;
               })
      .stand_along(q, end)
      .envelope(0.2f, 0.8f);
}

void CFlowerLight::EmitMote() {
  const float s = scale;
  // The radius is drawn without a square root, so motes gather more densely towards the middle.
  const float r = draw::R() * s;
  const float a = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 q = position + D3DXVECTOR3(r * std::cos(a), 0.0f, r * std::sin(a));
  const float w = (0.2f + 0.2f * draw::R()) * s;
  a_billboard(1.4, ItemParams(q, w, 2.0f * w, flower_colour(0x5D)), 5)
      .texture("ball_02")
      .move_to(EaseLinear, [&] { return q + D3DXVECTOR3(0.0f, (2.0f + 0.5f * draw::R()) * s, 0.0f); })
      .envelope(0.1f, 0.7f);
}

}  // namespace efEffect
