// Sprite characters.
#include "field/objects/sprite_object.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "field/objects/camera_object.h"
#include "field/objects/model_object.h"
#include "field/objects/sprite_motion.h"
#include "framework/graphics/d3d_texture.h"

namespace dravel {

namespace {

constexpr uint32_t kLoopPlay = kSpriteDrawnByList | kSpritePlaying | kSpriteLoop;  // 25
constexpr uint32_t kOncePlay = kSpriteDrawnByList | kSpritePlaying;                // 9

int keep_going_on_end(ISprite*, double, void*) { return 1; }
int keep_going_on_event(ISprite*, int32_t, void*) { return 1; }

// Clamping comes before the conversion so a channel can't spill into its neighbour's byte when
// packed. 0.5 gives 127.5 + 0.5 = 128.
uint32_t channel(float c) {
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<uint32_t>(std::trunc(c * 255.0f + 0.5f));
}

}  // namespace

uint32_t PackObjectColor(const D3DXCOLOR& c) {
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

CSpriteObj::CSpriteObj() {
  info.kind = kObjectSprite;
  info.direction_mode = 0;
}

void CSpriteObj::Release() { sprite.reset(); }

bool CSpriteObj::Load(const char* name) {
  Release();
  TextureSizeDivisor = CharReduceDivisor();
  ISprite* loaded = CreateSprite(name, 1);
  // Reset before the null check, so a failed load leaves no divisor behind either.
  TextureSizeDivisor = 1;
  if (!loaded) return false;
  sprite.reset(loaded, [](ISprite* s) { delete s; });
  // DrawStage draws only when its pass equals this number.
  sprite->detached = kCharacterSpritePass;
  sprite->units_to_pixels = kCharacterPixelsPerUnit;
  return true;
}

// With an empty current name the next Update selects the animation afresh and MotionStartTime
// can't carry the old phase over.
void CSpriteObj::ResetMotion() { motion.clear(); }

// The play flags must be set before Update, which passes them to SetAnimation. The negative dt
// makes the step 0 while |dt| serves as the start time of a new motion; one that matches the
// current name keeps its phase. Overwriting the flags also clears the mirror bit, which Update
// sets again.
void CSpriteObj::PlayMotion(const char* format, bool loop, double start) {
  motion_format = format ? format : "";
  if (sprite) sprite->flags = loop ? kLoopPlay : kOncePlay;
  Update(-start);
}

double CSpriteObj::GetMotionLength(const char* name) {
  if (!sprite || !name || sprite->FindAnimation(name) < 0) return 0.0;
  return sprite->GetAnimationLength(name);
}

void CSpriteObj::Update(double dt) {
  if (!(flags & kObjectActive) || !sprite) return;
  const double step = std::max(dt, 0.0) * speed;
  // The facing is worked out anew against the camera yaw on every update, so a turning camera
  // changes the direction frame of an object that stands still.
  const SpriteMotion next = ResolveSpriteMotion(motion_format, facing, GetYaw(),
                                                SceneFieldEnvironment().camera.yaw, info.direction_mode);
  facing = next.facing;
  // Selecting only on a changed name keeps a running animation from being restarted every frame.
  if (!motion_format.empty() && (motion.empty() || strcasecmp(next.name.c_str(), motion.c_str()) != 0)) {
    const double start = MotionStartTime(motion, next.name, next.directional, sprite->elapsed, dt);
    sprite->SetAnimation(next.name.c_str(), sprite->flags, start);
    motion = next.name;
  }
  sprite->on_end = &keep_going_on_end;
  sprite->on_end_user = this;
  sprite->on_event = &keep_going_on_event;
  sprite->on_event_user = this;
  if (next.mirror)
    sprite->flags |= kSpriteMirrorX;
  else
    sprite->flags &= ~kSpriteMirrorX;
  sprite->Advance(step);
  sprite->x3 = position.x + offset.x;
  sprite->y3 = position.y + offset.y + info.lift;
  sprite->z3 = position.z + offset.z;
  sprite->scale_x = scale.x * info.base_scale;
  sprite->scale_y = scale.y * info.base_scale;
  sprite->scale_z = scale.z;
  sprite->color = PackObjectColor(color);
  // Only the roll turns the billboard itself; the yaw has already gone into the choice of frame
  // and mirror.
  sprite->rotation = rotation.z;
}

void CSpriteObj::DrawStage(int32_t stage, int32_t pass) {
  if (!(flags & kObjectVisible) || !sprite || pass != sprite->detached) return;
  // Tests the colour packed by the last Update, so a new alpha counts only after the next one. An
  // opaque sprite draws in whichever stage is asked; a translucent one skips stage 0 and draws
  // both 0 and 1 during stage 1.
  if ((sprite->color >> 24) == 255) {
    sprite->DrawTransformed(stage);
  } else if (stage == 1) {
    sprite->DrawTransformed(0);
    sprite->DrawTransformed(1);
  } else if (stage != 0) {
    sprite->DrawTransformed(stage);
  }
}

}  // namespace dravel
