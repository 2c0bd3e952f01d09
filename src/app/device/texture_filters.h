// The user's texture-filter settings and their translation into sampler
// states: 0 point, 1 linear, n >= 2 anisotropic with up to 2^(n - 1) taps.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9types.h"
#include "plib/setting.h"

// "TextureFilterMin" and "TextureFilterMag" under "main", default 1 each.
extern int32_t TextureFilterMin;
extern int32_t TextureFilterMag;
namespace main_setting {
inline constexpr setting_t TextureFilterMin{"TextureFilterMin", &::TextureFilterMin, 1};
inline constexpr setting_t TextureFilterMag{"TextureFilterMag", &::TextureFilterMag, 1};
}  // namespace main_setting
// Reads both settings; a value that is not stored keeps its current contents.
void ReadTextureFilterSettings();

struct texture_filter_mode_t {
  D3DTEXTUREFILTERTYPE filter;
  DWORD max_anisotropy;
};
// The filter of one setting and the anisotropy it asks for (1 unless
// anisotropic; the exponent is capped so the count fits 32 bits).
texture_filter_mode_t FilterModeFor(DWORD setting);

// For sampler stages 0 to `last_stage`: the minification and magnification
// filters of the two settings and the larger of their anisotropies.
void SetTextureFilters(DWORD last_stage, DWORD min_setting, DWORD mag_setting);
// SetTextureFilters on stage 0 with the stored settings: what the render-state
// scopes apply as the user's filters.
void ApplyUserTextureFilterSettings();
