// Settings of the graphics code held in memory: start-up reads them from the
// registry and the settings pages change them.
#pragma once

#include <cstdint>

// "MipMap": textures of models, sprites, icons and file textures get mip
// levels (forced to 0 when the device cannot mip-map). Default 1.
extern int32_t MipMap;
// "EnableImageCache": the texture loaders read pictures through the decoded
// image cache. Default 0 until start-up applies its memory rule.
extern int32_t EnableImageCache;
