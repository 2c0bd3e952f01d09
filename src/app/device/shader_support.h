// Whether the device and the user's "ShaderEnable" setting allow shader
// model 2 paths, and the integer power of two the filter settings use.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9caps.h"

// "ShaderEnable" under "main" (1 unless the user turned shaders off).
bool ShaderSettingEnabled();

// The version tests on given capabilities; the device-free forms let the
// field renderer and the tests ask about any adapter.
bool SupportsVertexShader2(bool shader_enabled, const D3DCAPS9& caps);
bool SupportsPixelShader2(bool shader_enabled, const D3DCAPS9& caps);
// The same for the running device (false without one).
bool SupportsVertexShader2();
bool SupportsPixelShader2();

// 2^n in single precision by repeated squaring, truncated toward zero; a
// negative n gives the truncated reciprocal, that is 0.
int32_t Pow2(int32_t n);
