// The resident effect: one a holder keeps and drives every frame. Its setters
// store what the holder gives (position, scale, colour, visibility) in fields
// the derived class reads, so no effect class writes them again.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CResidentEffect : public CEffect {
 public:
  // Copies three floats (nothing for null).
  void SetPosition(const float* position) override;
  void SetScale(float value) override;
  void SetColor(uint32_t value) override;
  // 0 hides; other values show (several effects read them as an opacity).
  void SetVisible(int32_t value) override;

  bool hidden() const { return visible == 0; }

  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float scale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  int32_t visible = 1;

 protected:
  using CEffect::CEffect;
};
