// The framework's texture size divisor for the length of one effect load,
// back to 1 when the scope ends however the load went.
#pragma once

#include <cstdint>

#include "field/field_reduce.h"

class D3DTexture;

class texture_reduce_scope_t {
 public:
  explicit texture_reduce_scope_t(uint32_t divisor);
  ~texture_reduce_scope_t();
  texture_reduce_scope_t(const texture_reduce_scope_t&) = delete;
  texture_reduce_scope_t& operator=(const texture_reduce_scope_t&) = delete;
};


// An effect picture (by short name, or a path of its own as LoadEffectTexture
// takes it) loaded anew, never shared, in the format
// efEffect::ChooseTextureFormat picks, with sides divided by `divisor`.
bool LoadTextureInChosenFormat(D3DTexture** out, const char* name, uint32_t divisor);
