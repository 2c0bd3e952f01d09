#include "framework/graphics/graphics_settings.h"

int32_t MipMap = 1;
int32_t EnableImageCache = 0;
