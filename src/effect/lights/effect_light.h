// Effect lights: point lights whose range grows and shrinks over time, each
// owning one device light slot while it shines, and the auto light that ends
// a light after a while with a fade-out.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "effect/tween/tween_types.h"
#include "platform/d3d9/d3d9.h"

namespace efEffect {

class CAutoLight;

class CLight : public CEffect {
 public:
  // (position, colour r g b a, intensity easing, fade-in seconds, maximum
  // range). Registered in pass 16 and listed with the effect lights.
  CLight(const float position[3], const float colour[4], EaseFunc ease, double fade_in, float max_range);
  ~CLight() override;
  bool Update(double step) override;

  // Starts the fade-out from the brightness reached.
  void EndWith(double fade_out);
  // The light's range and attenuations for range r.
  void SetRange(float r);

  D3DLIGHT9 light{};
  int32_t device_index = -1;
  float max_range;
  float attenuation_factor = 1.0f;
  float intensity = 0.0f;
  uint8_t ending = 0;
  double fade_in;
  double fade_out = 0.0;
  EaseFunc ease;
  // The auto light that ends this one, if any (each forgets the other when
  // it goes first).
  CAutoLight* ender = nullptr;
};

class CAutoLight : public CEffect {
 public:
  // Ends its light after `lifetime` seconds with a fade-out of `fade_out`.
  CAutoLight(double lifetime, double fade_out);
  ~CAutoLight() override;
  bool Update(double step) override;

  CLight* light = nullptr;
  double lifetime;
  double fade_out;
};

}  // namespace efEffect

// Every effect light, in creation order.
std::vector<efEffect::CLight*>& EffectLights();

// A light fading in over `fade_in`, holding for `hold` and fading out over
// `fade_out`: its auto light, or null when the light could not be made.
efEffect::CAutoLight* SpawnPointLight(const float position[3], const float colour[4], float max_range,
                                      double fade_in, double hold, double fade_out);

// Sends every effect light to the device: the last device result.
HRESULT ApplyEffectLights();
