// The resident effect: one a holder keeps and drives every frame. Its setters
// store what the holder gives (position, scale, colour, visibility) in fields
// the derived class reads, so no effect class writes them again. It is laid
// over any effect shape (CResident<CTickEmitter> for an emitter a holder
// moves); CResidentEffect lays it over the plain base.
#pragma once

#include <cstdint>
#include <type_traits>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

template <class Base>
class CResident : public Base {
  static_assert(std::is_base_of_v<CEffect, Base>, "an effect shape");

 public:
  // Copies three floats (nothing for null).
  void SetPosition(const float* p) override {
    if (p) position = D3DXVECTOR3(p[0], p[1], p[2]);
  }
  void SetScale(float value) override { scale = value; }
  void SetColor(uint32_t value) override { colour = value; }
  // 0 hides; other values show (several effects read them as an opacity).
  void SetVisible(int32_t value) override { visible = value; }

  bool hidden() const { return visible == 0; }

  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float scale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  int32_t visible = 1;

 protected:
  using Base::Base;
};

using CResidentEffect = CResident<CEffect>;
