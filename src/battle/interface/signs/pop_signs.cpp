/*
 * Animates two short-lived signs whose look is a pure function of elapsed time. Each spawn makes
 * the sign, places its picture and then joins it to the core; from there advance adds the step and
 * either updates the picture or ends the sign. Screen positions are projected anew on every
 * update, so both signs stay over their place on the field.
 */
#include "battle/interface/signs/pop_signs.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/signs/sign_parts.h"
#include "plib/saturate.h"
#include "stratum/grid/coordinates.h"
#include "widget/image_box.h"

namespace plovik::Interface {

namespace {

// The kotodama sign's curves: it rises 75 pixels over 1.4 s from 75 above
// the point, grows from a quarter to full size over 0.6 s and fades in over
// 0.5 s and out over the last 0.25 s; the 0.2 powers make each start fast.
constexpr double kBaseRise = 75.0;
constexpr double kRiseSpan = 75.0;
constexpr double kRiseTime = 1.4;
constexpr double kGrowTime = 0.6;
constexpr double kSmallest = 0.25;
constexpr double kFadeInTime = 0.5;
constexpr double kFadeOutTime = 0.25;
constexpr double kEase = 0.2;

// The exclamation mark fades in over 0.1 s and out after 0.9 s; it stretches
// to full height by 0.15 s, dips to 95 % at 0.25 s and is back at 0.35 s.
constexpr double kMarkFadeIn = 0.1;
constexpr double kMarkFadeOut = 0.9;
constexpr double kStretchEnd = 0.15;
constexpr double kDipEnd = 0.25;
constexpr double kBackEnd = 0.35;
constexpr float kFlattest = 0.05f;
constexpr float kDip = 0.95f;

D3DXVECTOR2 as_position(double x, double y) { return {saturate_float(x), saturate_float(y)}; }

}  // namespace

// Expects t from 0 up to, but not including, duration: a negative t would put a negative base
// under the 0.2 power and give NaN, and alpha is not clamped at the far end. The caller's check of
// elapsed keeps to that range.
kotodama_look_t kotodama_look(double t, double duration) {
  kotodama_look_t look;
  const double rise = std::min(std::max(t / kRiseTime, 0.0), 1.0);
  // The power makes the rise quick at first: at 0.14 s a tenth of the time has gone, but 0.1 to
  // the 0.2 is about 0.63, so the sign is already about 122 pixels up.
  look.rise = kBaseRise + kRiseSpan * std::pow(rise, kEase);
  // The power is taken after the clamp, so the drawn scale starts at 0.25 to the 0.2, about 0.76,
  // and reaches 1 at 0.6 s.
  look.scale =
      std::pow(std::min(std::max(t / kGrowTime * (1.0 - kSmallest) + kSmallest, kSmallest), 1.0), kEase);
  // With a duration of 2.5 the sign is opaque from 0.5 to 2.25 s, and at 2.375 s alpha is 0.5.
  if (t < kFadeInTime)
    look.alpha = std::pow(t / kFadeInTime, kEase);
  else if (t < duration - kFadeOutTime)
    look.alpha = 1.0;
  else
    look.alpha = 1.0 - (t - (duration - kFadeOutTime)) / kFadeOutTime;
  return look;
}

// Linear at both ends: 0.05 s and 0.95 s both give 0.5. The clamp covers times outside the mark's
// life.
double exclamation_alpha(double t) {
  double alpha = 1.0;
  if (t < kMarkFadeIn)
    alpha = t / kMarkFadeIn;
  else if (t > kMarkFadeOut)
    alpha = 1.0 - (t - kMarkFadeOut) / (pop_exclamation_t::kDuration - kMarkFadeOut);
  return std::clamp(alpha, 0.0, 1.0);
}

// Three straight pieces joined at 0.15 and 0.25 s: 0.075 s gives 0.525, while 0.2 s and 0.3 s both
// give 0.975. Past 0.35 s the last line climbs above 1 and the clamp holds it there. kDip serves
// both as the low point and as the span from kFlattest to 1, so changing one constant alone breaks
// the join at 0.15 s.
float exclamation_stretch(double t) {
  if (t < kStretchEnd)
    return std::clamp(static_cast<float>(kFlattest + kDip * t / kStretchEnd), kFlattest, 1.0f);
  const float k = t < kDipEnd
                      ? static_cast<float>(1.0 - (1.0 - kDip) * (t - kStretchEnd) / (kDipEnd - kStretchEnd))
                      : static_cast<float>(kDip + (1.0 - kDip) * (t - kDipEnd) / (kBackEnd - kDipEnd));
  return std::clamp(k, kDip, 1.0f);
}

// ---------------------------------------------------------------- kotodama

pop_kotodama_t::pop_kotodama_t(core::core_t* core, int32_t image_id, const D3DXVECTOR3& point)
    : point(point), image(signs::make_picture(core, image_id, {0.0f, 0.0f}, kPriority, 0.0)) {
  image->set_round(false);
}

std::shared_ptr<pop_kotodama_t> pop_kotodama_t::spawn(core::core_t* core, int32_t image,
                                                      const D3DXVECTOR3& point) {
  auto sign = std::make_shared<pop_kotodama_t>(core, image, point);
  // The picture was made at the origin, so it needs its real position and scale before the first
  // advance.
  sign->update();
  signs::join(core, sign, sign);
  return sign;
}

void pop_kotodama_t::advance(const inputter::state_t& state) {
  // Written as a negation so that a NaN step is turned away too and never reaches elapsed.
  if (!state.running || !(state.step > 0.0)) return;
  elapsed += state.step;
  if (elapsed < duration)
    update();
  else
    suicide();
}

void pop_kotodama_t::update() {
  const D3DXVECTOR2 at = signs::screen_of(point);
  const kotodama_look_t look = kotodama_look(elapsed, duration);
  const float scale = saturate_float(look.scale);
  // Screen y grows downward, so rising means subtracting.
  image->set_position(as_position(at.x, at.y - look.rise));
  image->set_scale(D3DXVECTOR2(scale, scale));
  image->set_alpha(look.alpha);
}

// ------------------------------------------------------------- exclamation

pop_exclamation_t::pop_exclamation_t(core::core_t* core, cell_t cell)
    : image(signs::make_picture(core, kImage, {0.0f, 0.0f}, kPriority, 0.0)), cell(cell) {}

std::shared_ptr<pop_exclamation_t> pop_exclamation_t::spawn(core::core_t* core, cell_t cell) {
  auto sign = std::make_shared<pop_exclamation_t>(core, cell);
  sign->update();
  signs::join(core, sign, sign);
  return sign;
}

void pop_exclamation_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.step;
  if (elapsed < kDuration) {
    update();
    return;
  }
  // Drops the picture at once, even if someone still holds the sign; update dereferences it and
  // must not run after this.
  image.reset();
  suicide();
}

void pop_exclamation_t::update() {
  const D3DXVECTOR2 at = signs::screen_of(stratum::world_of_point(cell, 0.0f));
  image->set_position(D3DXVECTOR2(at.x, at.y - kLift));
  // Only the height stretches: the mark starts 0.25 wide and 0.0125 high.
  image->set_scale(D3DXVECTOR2(base_scale, base_scale * exclamation_stretch(elapsed)));
  image->set_alpha(exclamation_alpha(elapsed));
}

}  // namespace plovik::Interface
