/*
 * Turns two stored filter numbers into Direct3D sampler states. The settings sit in globals that
 * start at their defaults; FilterModeFor translates one number and SetTextureFilters writes the
 * pair to a run of stages. Without a device the call does nothing.
 */
#include "app/device/texture_filters.h"

#include <algorithm>

#include "framework/graphics/d3d_application.h"
#include "plib/registry.h"

int32_t TextureFilterMin = main_setting::TextureFilterMin.initial;
int32_t TextureFilterMag = main_setting::TextureFilterMag.initial;

void ReadTextureFilterSettings() {
  ReadSetting(main_setting::TextureFilterMin);
  ReadSetting(main_setting::TextureFilterMag);
}

texture_filter_mode_t FilterModeFor(DWORD setting) {
  switch (setting) {
    case 0:
      return {D3DTEXF_POINT, 1};
    case 1:
      return {D3DTEXF_LINEAR, 1};
    // Setting 3 gives 1 << 2 = 4 taps. A negative stored value, cast to DWORD, also lands here and
    // is capped.
    default:
      // A damaged setting must not overflow the count; 2^31 is far beyond
      // what any device takes anyway.
      return {D3DTEXF_ANISOTROPIC, DWORD{1} << std::min<DWORD>(setting - 1, 31)};
  }
}

void SetTextureFilters(DWORD last_stage, DWORD min_setting, DWORD mag_setting) {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return;
  const texture_filter_mode_t min = FilterModeFor(min_setting);
  const texture_filter_mode_t mag = FilterModeFor(mag_setting);
  // A sampler has one anisotropy limit for both filters, so settings 3 and 1 give max(4, 1) = 4.
  const DWORD anisotropy = std::max(min.max_anisotropy, mag.max_anisotropy);
  for (DWORD stage = 0;; ++stage) {
    device->SetSamplerState(stage, D3DSAMP_MINFILTER, min.filter);
    device->SetSamplerState(stage, D3DSAMP_MAGFILTER, mag.filter);
    device->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, anisotropy);
    if (stage == last_stage) break;
  }
}

void ApplyUserTextureFilterSettings() {
  SetTextureFilters(0, static_cast<DWORD>(TextureFilterMin), static_cast<DWORD>(TextureFilterMag));
}
