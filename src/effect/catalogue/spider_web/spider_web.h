// The spider-web trap laid on the floor: a web and a ring that grow over a
// darkening shadow disc and stay until the trap's holder hides it, then fade
// out; and the one-shot web of six flashes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/base/effect.h"
#include "effect/render/primitive.h"
#include "platform/d3dx9/d3dx9math.h"

// √(t / 0.15) until t = 0.15, then 1: the value is reached early and held.
float EaseRiseSqrt15(double t);

namespace efEffect {

// Registered in pass 5 when made and handed back to the caller, who keeps it
// (through the keep flag and the 3-D layer's handle) and hides it when the
// trap is gone; it never ends by itself (it is endless, so a caller that
// keeps nothing drops it). Its three ground items are its own: it advances
// and draws them itself, the shadow disc (pass 6) multiplying the scene
// below it.
class CSetTrap : public CEffect {
 public:
  static constexpr uint32_t kShadowColour = 0x64FFFFFFu;
  static constexpr uint32_t kWebColour = 0xC86464C8u;
  static constexpr double kFade = 0.5;
  static constexpr double kGrowth = 2.0;

  CSetTrap(const D3DXVECTOR3& position, float size);

  // 0 starts the fade (again: it goes on from where it is); any other value
  // does nothing.
  void SetVisible(int32_t visible) override;
  // Nothing advances while the trap's time group is held; false once the
  // fade has run.
  bool Update(double step) override;
  bool Draw() override;

  // The shadow disc, the web and the ring, in that order; an item that could
  // not be made is left out. Aged items are kept: only the trap ends them.
  std::vector<std::unique_ptr<CPrimitive>> held;
  double fade_time = 0.0;
  double fade_elapsed = 0.0;
  uint32_t shadow_colour = kShadowColour;
  uint32_t web_colour = kWebColour;

 private:
  void Fade(CPrimitive& item) const;
};

}  // namespace efEffect

// A web and a ring fading in and out over 1.2 s, six web flashes 0.1 s apart
// at random turns, and four sounds. Draws one fraction per flash.
void SpawnSpiderWeb(const D3DXVECTOR3& position, float size);
