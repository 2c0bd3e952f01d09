#include "app/device/shader_support.h"

#include <cmath>
#include <limits>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/registry.h"

bool ShaderSettingEnabled() { return StoredSetting(main_setting::ShaderEnable) != 0; }

bool SupportsVertexShader2(bool shader_enabled, const D3DCAPS9& caps) {
  return shader_enabled && caps.VertexShaderVersion > 0xFFFE01FFu;
}

bool SupportsPixelShader2(bool shader_enabled, const D3DCAPS9& caps) {
  return shader_enabled && caps.PixelShaderVersion >= 0xFFFF0200u;
}

bool SupportsVertexShader2() {
  return g_D3DApp && g_D3DApp->device && SupportsVertexShader2(ShaderSettingEnabled(), g_D3DApp->caps);
}

bool SupportsPixelShader2() {
  return g_D3DApp && g_D3DApp->device && SupportsPixelShader2(ShaderSettingEnabled(), g_D3DApp->caps);
}

int32_t Pow2(int32_t n) {
  // |n| taken in 64 bits so the most negative exponent is no overflow.
  int64_t exponent = n < 0 ? -static_cast<int64_t>(n) : n;
  float base = 2.0f;
  float result = 1.0f;
  while (exponent > 0) {
    if (exponent & 1) result *= base;
    base *= base;
    exponent >>= 1;
  }
  if (n < 0) result = 1.0f / result;
  // Past 2^31 the truncated value does not fit: saturate instead of the
  // undefined conversion.
  if (result >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(result);
}
