/*
 * Covers the render target with one colour whose alpha follows a tween over the effect's life.
 * SpawnScreenFade makes the effect and then sets its opacity channel; the constructor has
 * registered it by then. From there Update only decides when it ends, and Draw asks CurrentColour
 * for the colour of the moment and fills with it under the blend states of the mode.
 */
#include "effect/fades/screen_fade.h"

#include <cmath>
#include <new>
#include <optional>

#include "effect/render/state_scopes.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"

namespace efEffect {

namespace {

constexpr int32_t kScreenFadePass = 8;

}  // namespace

CScreenFade::CScreenFade(uint32_t fade_colour, int32_t mode, double lifetime_seconds)
    : CEffect(kScreenFadePass),
      lifetime(lifetime_seconds),
      colour(fade_colour),
      start_alpha(static_cast<int32_t>(fade_colour >> 24)),
      blend_mode(mode) {
  Register(kRegisterFreeSlot);
}

// Elapsed time equal to the lifetime already ends the fade, so a lifetime of 0 or less ends at the
// first Update.
bool CScreenFade::Update(double) { return lifetime > elapsed; }

uint32_t CScreenFade::CurrentColour() const {
  const float one = 1.0f;
  float v = one;
  opacity.run(&v, &one, elapsed, lifetime);
  // A tween past its range (or NaN) never lifts the fade above its own alpha.
  const double a = std::trunc(static_cast<double>(static_cast<float>(start_alpha) * v));
  // The negated test sends NaN to 0, and the cap keeps alpha within its byte before the shift.
  // With a start alpha of 128, an opacity of 0.5 gives 64 and an opacity of 1.5 stays at 128.
  const uint32_t alpha = !(a > 0)           ? 0u
                         : a >= start_alpha ? static_cast<uint32_t>(start_alpha)
                                            : static_cast<uint32_t>(a);
  const uint32_t argb = (colour & 0x00FFFFFFu) | alpha << 24;
  return blend_mode == kFadeMultiply ? PremultiplyColor(argb) : argb;
}

bool CScreenFade::Draw() {
  TextureStageScope colour_op(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  RenderStateScope source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  RenderStateScope destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  RenderStateScope depth(D3DRS_ZENABLE, FALSE);
  RenderStateScope depth_write(D3DRS_ZWRITEENABLE, FALSE);
  // The blend of the mode, put back before the scopes above close.
  std::optional<RenderStateScope> mode_source, mode_destination;
  if (blend_mode == kFadeAdditive) {
    mode_source.emplace(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mode_destination.emplace(D3DRS_DESTBLEND, D3DBLEND_ONE);
  } else if (blend_mode == kFadeMultiply) {
    // The result here is destination × source colour, so source alpha has no part in it; opacity
    // acts only through the premultiplied colour from CurrentColour.
    mode_source.emplace(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    mode_destination.emplace(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
  }
  D3D_ColorFill(static_cast<const RECT*>(nullptr), CurrentColour());
  return true;
}

}  // namespace efEffect

efEffect::CScreenFade* SpawnScreenFade(uint32_t colour, int32_t blend_mode, double lifetime, double rise,
                                       double fall_start) {
  // Battle data: a fade that would never end is refused.
  if (!std::isfinite(lifetime)) return nullptr;
  auto* fade = new (std::nothrow) efEffect::CScreenFade(colour, blend_mode, lifetime);
  if (!fade) return nullptr;
  fade->opacity.set(TweenEnvelope, EaseLinear);
  fade->opacity.a[0] = static_cast<float>(rise);
  fade->opacity.b[0] = static_cast<float>(fall_start);
  return fade;
}
