// Settings of the graphics code held in memory: start-up reads them from the
// registry and the settings pages change them.
#pragma once

#include <cstdint>

#include "plib/setting.h"

// "MipMap": textures of models, sprites, icons and file textures get mip
// levels (forced to 0 when the device cannot mip-map).
extern int32_t MipMap;
// "EnableImageCache": the texture loaders read pictures through the decoded
// image cache. 0 until start-up reads it; the settings page's default follows
// the machine's memory.
extern int32_t EnableImageCache;

// "ShaderEnable": the user allows shaders (0 as well when the device cannot
// run them once the launcher has looked).
extern int32_t ShaderEnable;

namespace main_setting {
inline constexpr setting_t ShaderEnable{"ShaderEnable", &::ShaderEnable, 1, 0, 1};
inline constexpr setting_t MipMap{"MipMap", &::MipMap, 1, 0, 1};
inline constexpr setting_t EnableImageCache{"EnableImageCache", &::EnableImageCache, 0, 0, 1};
}  // namespace main_setting
