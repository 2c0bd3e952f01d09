// A 2-D sprite character of the older scene layer: a sprite set drawn as a
// billboard, whose direction frame follows the camera and whose motion keeps
// its phase when only the direction frame changes.
#pragma once

#include <memory>
#include <string>

#include "field/field_reduce.h"
#include "field/objects/scene_object.h"
#include "framework/graphics/sprite/sprite.h"

namespace dravel {

// The sprite draw-pass number of sprites a character advances and draws itself.
constexpr int32_t kCharacterSpritePass = 1;
// The sprite's pixels per world unit.
constexpr float kCharacterPixelsPerUnit = 40.0f;

class CSpriteObj : public CObject {
 public:
  CSpriteObj();

  void Release() override;
  bool Load(const char* name) override;
  void ResetMotion() override;
  // A format ending in one integer conversion ("RUN_%d") is printed with the
  // direction frame on every update; any other is the animation name.
  void PlayMotion(const char* format, bool loop, double start) override;
  double GetMotionLength(const char* name) override;
  void Update(double dt) override;
  void DrawStage(int32_t stage, int32_t pass) override;

  std::shared_ptr<ISprite> sprite;
  float facing = 0.0f;  // the last camera-relative facing, radians
  std::string motion;   // the animation name now selected
  std::string motion_format;
};

}  // namespace dravel


namespace dravel {

// A colour of 0..1 channels as ARGB bytes (each channel rounded, clamped).
uint32_t PackObjectColor(const D3DXCOLOR& color);

}  // namespace dravel
