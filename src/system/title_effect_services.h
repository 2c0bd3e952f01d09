// The title screen's scene layer capture and the effects drawn between its
// layers. The default object captures for real and reaches the effect
// framework through the 3-D layer's services; tests install a double.
#pragma once

#include <cstdint>

class title_effect_services_t {
 public:
  virtual ~title_effect_services_t() = default;

  // The back buffer into a scene layer; a null name is the backdrop layer "BG".
  virtual void CaptureLayer(const char* name);
  // The effect framework.
  virtual void SetUpEffectCamera();
  virtual void UpdateEffects(double step);
  virtual bool EffectPassHasEffects(int32_t pass);
  // The effects of one pass, every draw group.
  virtual void DrawEffectPass(int32_t pass);
};

// Never null: the default object when none is set.
title_effect_services_t& TitleEffectServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleEffectServices(title_effect_services_t* services);
