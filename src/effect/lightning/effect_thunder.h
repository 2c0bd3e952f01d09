// Lightning bolts: a jagged polyline from a start through a middle to an end
// point, re-jagged at a fixed interval and drawn as a screen ribbon. The
// volt fades out over its lifetime; the run sweeps a visible window from the
// start to the end.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

// A bolt has at most this many segments (and one point more).
constexpr int32_t kBoltMaxSegments = 32;

class CEffectThunder : public CEffect {
 public:
  // Registered in pass 5. Builds no path: the creator sets the segment count
  // (and the last visible segment) and calls BuildBolt.
  CEffectThunder(const D3DXVECTOR3& start, const D3DXVECTOR3& middle, const D3DXVECTOR3& end, float half_width,
                 float jag_amplitude, float rebuild_interval);
  ~CEffectThunder() override;

  // Re-jags the bolt: the segment count is clamped to 1..32 and stored back;
  // the smooth base path is recomputed only when that count changed. True.
  bool BuildBolt();
  // Re-jags at every tick of the rebuild interval; runs until its owner
  // removes it.
  bool Update(double step) override;
  bool Draw() override;

  int32_t built_segments = -1;
  D3DXVECTOR3 base_path[kBoltMaxSegments + 1];
  D3DXVECTOR3 bolt_path[kBoltMaxSegments + 1];
  // Counted.
  D3DTexture* texture = nullptr;
  D3DXVECTOR3 start, middle, end;
  float half_width;
  float jag_amplitude;
  int32_t segment_count = 0;
  double rebuild_interval;
  uint32_t colour = 0xFFFFA0FF;
  float uv[4] = {0.0f, 0.0f, 0.25f, 0.25f};  // ua, va, ub, vb
  int32_t first_visible = 0, last_visible = 0;
  uint8_t pointed_ends = 0;
  uint32_t end_colour = 0xFF603EFA;
  uint8_t depth_test = 1;
};

class CLightningVolt : public CEffectThunder {
 public:
  using CEffectThunder::CEffectThunder;
  // Ends after its lifetime; the alpha of both colours falls from 255 to 0
  // and the bolt stops re-jagging for its last fifth. Without a texture it
  // takes "thunder_00".
  bool Update(double step) override;

  double lifetime = 0;
};

class CLightningRun : public CEffectThunder {
 public:
  // A jag amplitude or segment count of 0 is worked out from the path length
  // and the half-width. Built at once, with the named texture and pointed ends.
  CLightningRun(const char* texture_name, const D3DXVECTOR3& start, const D3DXVECTOR3& middle,
                const D3DXVECTOR3& end, float half_width, float jag_amplitude, int32_t segments, double lifetime,
                float tail_fraction);
  // Ends after its lifetime; the visible window, tail_fraction of the bolt
  // long, enters at the start and leaves at the end.
  bool Update(double step) override;

  double lifetime;
  float tail_fraction;
};

// A volt from `height` above the ground point down to it, built at once,
// without a texture; null when it cannot be made.
CLightningVolt* SpawnLightningVolt(const D3DXVECTOR3& ground, float height, float half_width, double lifetime);
