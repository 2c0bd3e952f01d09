// Scopes that set one device state and put the old value back when they end;
// a state whose old value cannot be read is neither changed nor restored.
// The stage argument of the sampler and texture-stage scopes is not read:
// both work on stage 0.
#pragma once

#include <cstdint>

#include "core/graphic/state_keepers.h"

class RenderStateScope {
 public:
  RenderStateScope(D3DRENDERSTATETYPE state, DWORD value) : keeper_(state, value) {}
  bool captured() const { return keeper_.captured(); }

 private:
  plovik::graphic::render_state_keeper_t keeper_;
};

class SamplerStateScope {
 public:
  SamplerStateScope(DWORD /*stage*/, D3DSAMPLERSTATETYPE type, DWORD value) : keeper_(0, type, value) {}
  bool captured() const { return keeper_.captured(); }

 private:
  plovik::graphic::sampler_state_keeper_t keeper_;
};

class TextureStageScope {
 public:
  TextureStageScope(DWORD /*stage*/, D3DTEXTURESTAGESTATETYPE type, DWORD value) : keeper_(0, type, value) {}
  bool captured() const { return keeper_.captured(); }

 private:
  plovik::graphic::texture_stage_keeper_t keeper_;
};

// Four floats r, g, b, a in 0..1 to ARGB: each × 255, truncated toward zero,
// its low eight bits kept (values outside 0..1 wrap).
uint32_t PackColor(const float rgba[4]);
// ARGB to four floats r, g, b, a, each byte / 255.
void UnpackColor(uint32_t argb, float rgba[4]);
// R, G and B each × A / 255 (integer), A unchanged.
uint32_t PremultiplyColor(uint32_t argb);
