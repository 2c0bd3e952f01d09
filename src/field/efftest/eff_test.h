// The developer effect-test scene: a map with its collision mesh, one sprite
// or model character the developer walks around, an orbiting camera, the
// character's special motions and the effects scripts create.
#pragma once

#include <memory>

#include "field/collision/collision.h"
#include "field/efftest/game_main.h"
#include "field/efftest/scene_input.h"
#include "field/objects/camera_object.h"
#include "field/objects/field_object.h"

namespace dravel {

// The tags the scene gives its field, character and camera.
constexpr int32_t TAG_Map = -1;
constexpr int32_t TAG_Player = -10;
constexpr int32_t TAG_Camera = -20;

// The motion format of special motion 1..10 (Shift with 1..9, 0).
const char* SpecialMotionFormat(int32_t number);

class CEffTest : public CGameMain {
 public:
  CEffTest();
  ~CEffTest() override;

  // Loads the map, its collision and the character, makes the camera and
  // runs one second of frames; false (logged) when the map or the
  // character did not load.
  bool Create(const char* map, const char* character);
  void Frame(double dt) override;
  void Render() override;
  int32_t OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  // One step of the developer's input while the scene is on top.
  void InputStep(double dt);

  SCameraMouse camera_mouse;
  POINT press{-1, -1};  // cursor when the cancel went down
  bool drag_lock = false;
  bool wait_for_release = false;
  double motion_lock = 0.0;
  Collision* collision = nullptr;
  CollisionWalker walker{{0, 0, 0}, 2.0f, 4.0f, -1};
  bool resnap = false;
  std::weak_ptr<CEffFieldObj> field;
  std::weak_ptr<CObject> character;
  double character_speed = 1.0;
  std::weak_ptr<CCameraObj> camera;
  int32_t special_motion = 0;
  bool special_loop = false;

 private:
  bool is_sprite() const;
  void stand();
};

}  // namespace dravel
