// The crush: a model bursting up out of the ground, throwing embers, breaking
// with its own animation and fading away; and the three-piece star flash of
// the critical hit.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class D3DObject;

namespace efEffect {

// Registered in pass 0, where it draws its model itself. Its creator binds
// the model (BindModel); without one it ends at its first update. The model
// rises into place over the first 0.15 s (first ember burst), breaks at
// 0.95 s (second burst, its animation starts), fades from 1.95 s and is
// released at 2.45 s, by the draw of pass 0 or, where that pass is not
// drawn, by the update.
class CCrush : public CEffect {
 public:
  static constexpr double kRise = 0.15;
  static constexpr double kBreak = kRise + 0.8;
  static constexpr double kFade = kRise + 1.0 + 0.8;
  static constexpr double kGone = kRise + 1.5 + 0.8;
  static constexpr int kFirstEmbers = 24;
  static constexpr int kBreakEmbers = 12;

  // `scale` is (width, height, depth); the word is not used.
  CCrush(const D3DXVECTOR3& position, const D3DXVECTOR3& scale, uint32_t unused);
  ~CCrush() override;

  // Binds the named model of the object mesh folder, shared under its name;
  // false when it cannot be loaded.
  bool BindModel(const char* name);

  bool Update(double step) override;
  bool Draw() override;

  // The model's vertex alpha at elapsed time t: 255 before the fade, then
  // falling linearly to 0 at kGone.
  static int32_t ModelAlpha(double t);

  double animation_time = 0.0;
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  float spin;
  float rise_depth;
  bool burst = false;
  bool broken = false;
  // One reference, or null.
  D3DObject* model = nullptr;

 private:
  void ReleaseModel();
  void PlaceModel();
  void FirstBurst();
  void BreakBurst();
  void RenderModel();
};

}  // namespace efEffect

// Three "recite_0" star pieces at `position` growing to 7.5, 12 and 12 times
// `size`, the first two in `colour` (pass 5), the last faint white in pass 6.
// The last piece, or null when it was refused.
CBillboard* SpawnCriticalFlash(const D3DXVECTOR3& position, float size, uint32_t colour);
