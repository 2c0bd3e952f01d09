/*
 * Gives the graphics settings their storage, starting from their declared initial values.
 */
#include "framework/graphics/graphics_settings.h"

int32_t ShaderEnable = main_setting::ShaderEnable.initial;
int32_t MipMap = main_setting::MipMap.initial;
int32_t EnableImageCache = main_setting::EnableImageCache.initial;
