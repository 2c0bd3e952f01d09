/*
 * Animates point lights and assigns them to device light slots. Constructors and destructors keep
 * the shared list of lights current; Update changes a light's range, and ApplyEffectLights sends
 * the list to the device, finding a slot for a light that has none. An auto light waits out the
 * fade-in and hold, then calls EndWith and finishes, while its light lives on to fade out. The two
 * point at each other, and each destructor clears the other's pointer, so either may go first.
 */
#include "effect/lights/effect_light.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "core/graphic/easing_table.h"
#include "framework/graphics/d3d_application.h"

namespace {

constexpr int32_t kLightPass = 16;
constexpr float kPiSquared = 9.869605f;
constexpr float kTwoPi = 6.2831855f;

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

DWORD max_lights() { return g_D3DApp ? g_D3DApp->caps.MaxActiveLights : 0; }

// The first index from 1 whose enable state cannot be read or is off.
HRESULT free_light_index(IDirect3DDevice9* d, DWORD* out) {
  for (DWORD i = 1; i < max_lights(); ++i) {
    BOOL on = FALSE;
    // Direct3D fails this query for an index that was never set, so a failure counts as free. With
    // 8 active lights, indices 1 to 7 are tried.
    if (FAILED(d->GetLightEnable(i, &on)) || !on) {
      *out = i;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

}  // namespace

// The list does not own its lights. Being a local static, it is built on first use, before the
// first light is added.
std::vector<efEffect::CLight*>& EffectLights() {
  static std::vector<efEffect::CLight*> lights;
  return lights;
}

namespace efEffect {

CLight::CLight(const float position[3], const float colour[4], EaseFunc ease, double fade_in, float max_range)
    : CEffect(kLightPass), max_range(max_range), fade_in(fade_in), ease(ease) {
  Register(kRegisterFreeSlot);
  light.Type = D3DLIGHT_POINT;
  const D3DCOLORVALUE c{colour[0], colour[1], colour[2], colour[3]};
  light.Diffuse = light.Specular = light.Ambient = c;
  light.Position = D3DVECTOR{position[0], position[1], position[2]};
  light.Falloff = 1.0f;
  // Huge attenuation keeps the light dark until the first SetRange.
  light.Attenuation0 = light.Attenuation1 = light.Attenuation2 = FLT_MAX;
  EffectLights().push_back(this);
}

CLight::~CLight() {
  auto& lights = EffectLights();
  lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
  if (ender) ender->light = nullptr;
  // Switching the slot off lets free_light_index hand it out again.
  if (device_index >= 0 && device()) device()->LightEnable(static_cast<DWORD>(device_index), FALSE);
  device_index = -1;
}

// Direct3D divides the light by a0 + a1 d + a2 d². For r = 2 the range is about 19.7 and a1 about
// 1.57. Zero is handled apart because a1 divides by r².
void CLight::SetRange(float r) {
  if (light.Type == D3DLIGHT_DIRECTIONAL) return;
  if (r == 0) {
    light.Range = 0;
    light.Attenuation0 = light.Attenuation1 = light.Attenuation2 = FLT_MAX;
    return;
  }
  light.Range = r * kPiSquared;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = kTwoPi / (r * r);
  light.Attenuation2 = light.Attenuation1 * attenuation_factor;
}

bool CLight::Update(double) {
  intensity = 0;
  // A fade_out of 0 means the fade-out has not begun, and the fade-in branch runs instead.
  if (fade_out != 0) {
    // Once the fade is over, only a light ended through EndWith finishes.
    if (elapsed > fade_out) return !ending;
    intensity = static_cast<float>(1.0 - std::min(elapsed / fade_out, 1.0));
  } else {
    if (fade_in == 0) return true;
    intensity = static_cast<float>(std::min(elapsed / fade_in, 1.0));
  }
  const float eased = ease ? ease(intensity) : intensity;
  SetRange(eased * max_range);
  return true;
}

void CLight::EndWith(double fade) {
  fade_out = fade;
  ending = 1;
  // Sets the clock to where the fade-out has the present intensity, so the light does not jump: at
  // 0.4 with a fade of 2, elapsed becomes 1.2 and 1 - 1.2 / 2 is 0.4 again.
  elapsed = (1.0 - intensity) * fade;
}

CAutoLight::CAutoLight(double lifetime, double fade_out)
    : CEffect(kLightPass), lifetime(lifetime), fade_out(fade_out) {
  Register(kRegisterFreeSlot);
}

CAutoLight::~CAutoLight() {
  if (light) light->ender = nullptr;
}

bool CAutoLight::Update(double) {
  if (elapsed < lifetime) return true;
  // The pointer is null if the light was destroyed first.
  if (light) light->EndWith(fade_out);
  return false;
}

}  // namespace efEffect

efEffect::CAutoLight* SpawnPointLight(const float position[3], const float colour[4], float max_range,
                                      double fade_in, double hold, double fade_out) {
  auto* automatic = new (std::nothrow) efEffect::CAutoLight(fade_in + hold, fade_out);
  if (!automatic) return nullptr;
  automatic->light = new (std::nothrow)
      efEffect::CLight(position, colour, plovik::easing_table[1], fade_in, max_range);
  if (!automatic->light) {
    delete automatic;
    return nullptr;
  }
  // Without this back link the light's destructor could not clear the auto light's pointer.
  automatic->light->ender = automatic;
  return automatic;
}

HRESULT ApplyEffectLights() {
  IDirect3DDevice9* d = device();
  HRESULT result = D3D_OK;
  if (!d) return result;
  for (efEffect::CLight* l : EffectLights()) {
    if (l->device_index < 0) {
      DWORD index = 0;
      result = free_light_index(d, &index);
      if (SUCCEEDED(result)) result = d->SetLight(index, &l->light);
      // Enabled at once, so that the next light in the loop does not find the same index free.
      if (SUCCEEDED(result)) result = d->LightEnable(index, TRUE);
      // A light left at -1 looks for a slot again on the next call.
      l->device_index = SUCCEEDED(result) ? static_cast<int32_t>(index) : -1;
    } else {
      const DWORD index = static_cast<DWORD>(l->device_index);
      result = d->SetLight(index, &l->light);
      if (SUCCEEDED(result)) result = d->LightEnable(index, TRUE);
      if (FAILED(result)) l->device_index = -1;
    }
  }
  return result;
}
