// The effect-test scene.
#include "field/efftest/eff_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/cursor/cursor.h"
#include "core/layer3d/scene_services.h"
#include "field/efftest/eff_test_script.h"
#include "field/objects/model_object.h"
#include "field/objects/object_factory.h"
#include "field/objects/sprite_object.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace dravel {

namespace {

// Runs the scene in which a developer walks one character over a map. Create loads the parts and
// lets them settle. Each Frame then takes input while the process is on top, updates the objects,
// aims the camera at the character and removes deleted objects, in that order. The object list
// keeps the field alive and the scene holds only weak references, so each use locks them and copes
// with null. Input reaches the character through InputStep, which also ends the test, while the
// walker mirrors the character's place on the collision mesh.
constexpr double kMaxStep = 1.0 / 12.0;
constexpr float kCameraLift = 8.0f / 3.0f;
constexpr UINT kMouseMoveMessage = 512;  // WM_MOUSEMOVE
constexpr const char* kProcessName = "EffTest";

// DirectInput reports a held key or button in the top bit of its state byte.
bool down(uint8_t state) { return (state & 0x80) != 0; }

// True just for the step in which the button goes down, by comparison with the state of the step
// before.
bool mouse_pressed(const DIApplication& in, int b) {
  return down(in.mouse.buttons[b]) && !down(in.mouse_previous.buttons[b]);
}
bool mouse_released(const DIApplication& in, int b) {
  return !down(in.mouse.buttons[b]) && down(in.mouse_previous.buttons[b]);
}
// Buttons count from 0, so 1 is the second one. The device flag is tested first, so the states of
// an absent pad are not read.
bool pad_pressed(const DIApplication& in, int b) {
  return (in.device_flags & DIAPP_PAD) && down(in.pad_state.js.rgbButtons[b]) &&
         !down(in.pad_previous.js.rgbButtons[b]);
}
bool pad_held(const DIApplication& in, int b) {
  return (in.device_flags & DIAPP_PAD) && down(in.pad_state.js.rgbButtons[b]);
}

// The format printed with one direction frame.
std::string printed(const char* format, int32_t n) {
  char name[32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(name, sizeof name, format, n);
#pragma GCC diagnostic pop
  return name;
}

}  // namespace

// Number 3 gives "CAST0_%d" and 10 gives "BASIC_%d". Null, also for 0, tells InputStep that no
// special motion is chosen.
const char* SpecialMotionFormat(int32_t number) {
  static constexpr const char* kFormats[] = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d", "DAMAGE_%d",
                                             "DEFENSE_%d", "JUMP0_%d",    "JUMP1_%d", "FAINT_%d", "BASIC_%d"};
  return number >= 1 && number <= 10 ? kFormats[number - 1] : nullptr;
}

CEffTest::CEffTest() : CGameMain(kProcessName) {}

// The whole shared object list is emptied, whoever added the objects, which also ends what the
// weak references point to.
CEffTest::~CEffTest() {
  ObjectList().clear();
  if (const auto& clear = plovik::core::layer3d::services().reset_effects) clear();
  if (collision) Collision_Release(collision);
  collision = nullptr;
}

bool CEffTest::is_sprite() const {
  const std::shared_ptr<CObject> c = character.lock();
  return c && c->info.kind == kObjectSprite;
}

void CEffTest::stand() {
  if (const std::shared_ptr<CObject> c = character.lock())
    c->PlayMotion(is_sprite() ? "STAND_%d" : "STAND", true, 0.0);
}

bool CEffTest::Create(const char* map, const char* character_name) {
  std::shared_ptr<CEffFieldObj> made_field = std::make_shared<CEffFieldObj>();
  const std::string map_path = ResolveMeshPath(map ? map : "");
  LoadFieldEnvironment(map_path.c_str());
  // A field that fails to load is not added, so made_field is its only owner and the reset further
  // down destroys it. The expired weak reference is then how Create learns of the failure.
  if (made_field->Load(map_path.c_str())) AddObject(made_field);
  made_field->tag = TAG_Map;

  // A map "town" looks for its collision mesh as "townwayB". Without one, collision stays null and
  // the character moves freely.
  const std::string way = ResolveMeshPath((std::string(map ? map : "") + "wayB").c_str());
  Collision* loaded = nullptr;
  if (SUCCEEDED(Collision_Load(&loaded, way.c_str())) && loaded) {
    collision = loaded;
    walker = CollisionWalker{{0, 0, 0}, 0.1f, 4.0f, -1};
    Collision_Place(collision ? collision : Collision_Default(), &walker, D3DXVECTOR3(0, 0, 0));
  }
  field = made_field;  // alive only while the object list holds it

  ObjectRef made;
  if (character_name) {
    const char* sprite_path = GetResourcePath(RESOURCE_FOLDER::SPRITE, character_name);
    // A character is a sprite when its sprite file entry is found, and otherwise it is taken for a
    // model.
    const bool sprite = sprite_path && FindFileEntry(platform::cp932_to_wide(sprite_path).c_str());
    made = CreateObject(sprite ? kObjectSprite : kObjectModel, character_name);
  }
  character = made;
  if (made) {
    made->tag = TAG_Player;
    const bool sprite = made->info.kind == kObjectSprite;
    made->info.direction_mode = sprite ? 4 : 0;
    made->info.radius = sprite ? 2.0f : 1.0f;
    made->info.height = 8.0f;
    // Collision_Place has already put the walker on the mesh, so character and walker start from
    // the same place.
    made->SetPosition(collision ? walker.position : D3DXVECTOR3(0, 0, 0));
    made->SetScale(1.0f, 1.0f, 1.0f);
    made->SetDirection(sprite ? 4 : 2);
    made->PlayMotion(sprite ? "STAND_%d" : "STAND", true, 0.0);
  }

  const std::shared_ptr<CCameraObj> made_camera = CreateCamera();
  made_camera->tag = TAG_Camera;
  made_camera->SetFollowTag(TAG_Player);
  camera = made_camera;

  made_field.reset();  // from here on only the object list keeps a loaded field
  for (int i = 0; i < 30; ++i) Frame(1.0 / 30.0);

  if (field.expired() || !made) {
    LogPrintf("error: is not 3d-data. %d %d", 0, 0);
    return false;
  }
  return true;
}

void CEffTest::Frame(double dt) {
  // Read before InputStep, which may bring the script process to the top. The test near the end
  // compares the two states to notice that.
  const bool was_top = CProcess::IsTop(kProcessName);
  if (g_DIApplication) {
    const DIApplication& in = *g_DIApplication;
    if (down(in.keys[DIK_LCONTROL]) || down(in.keys[DIK_RCONTROL]) || pad_held(in, 2)) dt *= 4.0;
  }
  // Caps the step after the fast-forward. At 30 frames a second the fourfold step is 4/30, cut to
  // 1/12, while at 60 frames 4/60 passes whole.
  dt = std::min(dt, kMaxStep);
  if (was_top) InputStep(dt);

  const std::shared_ptr<CObject> c = character.lock();
  {
    // By index: an update may add objects.
    std::vector<ObjectRef>& list = ObjectList();
    for (size_t i = 0; i < list.size(); ++i) {
      // The copy keeps the object alive and valid even if an update grows the list and moves its
      // storage. The size is read afresh on each turn, so an object added now is updated in this
      // same frame.
      const ObjectRef object = list[i];
      if (object->info.kind == kObjectCamera) continue;
      // The speed factor reaches only the character, so its motions quicken and the rest of the
      // scene keeps its pace.
      object->Update(object == c ? dt * character_speed : dt);
    }
  }

  const std::shared_ptr<CCameraObj> cam = camera.lock();
  const ObjectRef followed = cam ? FindObjectByTag(cam->GetFollowTag()) : c;
  // Equal when the camera follows the character, and also when both are null. If the camera
  // follows something else, the shared camera point is left alone.
  if (followed == c) {
    const D3DXVECTOR3 point = (c     ? c->GetPosition()
                               : cam ? cam->GetTarget()
                                     : D3DXVECTOR3(0, 0, 0)) +
                              D3DXVECTOR3(0.0f, kCameraLift, 0.0f);
    SFieldCamera& live = SceneFieldEnvironment().camera;
    live.x = point.x;
    live.y = point.y;
    live.z = point.z;
    if (cam) cam->ApplyFieldCamera();
  }
  // Stops at exactly 0, which InputStep compares against.
  motion_lock = std::max(0.0, motion_lock - dt);
  // The test has just lost the top. Waiting for release keeps the keys and buttons held at that
  // moment from acting when it comes back.
  if (was_top && !CProcess::IsTop(kProcessName)) {
    press = POINT{-1, -1};
    wait_for_release = true;
  }
  RemoveDeletedObjects();
}

void CEffTest::InputStep(double dt) {
  if (!g_DIApplication) return;
  const DIApplication& in = *g_DIApplication;
  // Kind 0 is set while keys or stick steer and lasts until OnMessage sees the mouse move. Kind 2
  // drops to 1 once the mouse is idle.
  int32_t k = CursorKind == 0 ? 0 : CursorKind == 2 ? (IsMouseIdle() ? 1 : 2) : 1;

  const bool idle = IsMouseIdle() && IsKeyboardIdle() && IsPadIdle();
  if (wait_for_release) {
    if (!idle) return;
    wait_for_release = false;
  }
  const bool shift = down(in.keys[DIK_LSHIFT]) || down(in.keys[DIK_RSHIFT]);
  const bool ctrl = down(in.keys[DIK_LCONTROL]) || down(in.keys[DIK_RCONTROL]);
  const bool left = down(in.mouse.buttons[0]), right = down(in.mouse.buttons[1]);

  // Cancel: a click of the right button (or Escape, or pad button 2) where
  // it went down ends the test.
  const bool escape = in.IsKeyPushed(DIK_ESCAPE) || pad_pressed(in, 1);
  // Escape and the pad button record the place and pass the release test in the same step, so the
  // distance is 0 and they cancel at once.
  if (mouse_pressed(in, 1) || escape) press = ScreenCursor();
  if (mouse_released(in, 1) || escape) {
    const POINT now = ScreenCursor();
    // The right button also drags the camera, so only a click that stayed within 2 pixels on both
    // axes cancels. From (100, 100) to (102, 99) does, to (103, 100) does not. A held left button
    // prevents it as well.
    if (!left && std::abs(now.x - press.x) <= 2 && std::abs(now.y - press.y) <= 2) {
      CProcess::BringToTop("Script");
      if (const auto& set = EffTestHooks().set_script_var) set("Result", 1);
      PlaySoundEffect("se001", 100, 0.0);
    }
    // A finished drag comes here too: the character stands, and the rest of the input is skipped
    // for this step.
    stand();
    return;
  }

  const std::shared_ptr<CObject> c = character.lock();
  D3DXVECTOR3 move(0, 0, 0), look(0, 0, 0);
  // With Shift held the arrows turn the camera and digits pick motions, so nothing here may walk
  // the character.
  if (!shift) {
    // The lock stays until both buttons are up. After a drag with both, letting go of the right
    // one first therefore does not send the character walking towards the cursor.
    if (right)
      drag_lock = true;
    else if (!left)
      drag_lock = false;
    if (!left) {
      std::optional<D3DXVECTOR3> ground;
      if (const std::optional<StickInput> stick = GetStickInput())
        ground = StickToGroundDirection(stick->x, stick->y);
      if (ground) {
        move = look = *ground;
        k = 0;
      } else if (k != 0 && MouseMoved() && c) {
        look = GetCursorDirection(c->GetPosition());
      }
    } else if (!drag_lock && c) {
      move = look = GetCursorDirection(c->GetPosition());
    }
  }
  if (!ctrl) {
    // Both run before either result is tested, so the drag state stays current even when keys move
    // the camera. A camera change cancels the step but not the look.
    const bool by_mouse = UpdateCameraByMouse(camera_mouse, dt);
    const bool by_keys = UpdateCameraByKeys(shift, shift, dt);
    if (by_mouse || by_keys) move = D3DXVECTOR3(0, 0, 0);
    if (by_keys) k = 0;
  }
  if (shift) {
    bool any = false;
    // The digit scan codes run on from DIK_1, so motion 3 is DIK_1 + 2, and 0 stands for 10. With
    // several pressed, the highest wins.
    for (int32_t n = 1; n <= 10; ++n)
      if (in.IsKeyPushed(n == 10 ? DIK_0 : DIK_1 + static_cast<uint32_t>(n - 1))) {
        special_motion = n;
        any = true;
      }
    if (any) special_loop = down(in.keys[DIK_Z]);
  }
  const bool moving = move.x != 0.0f || move.y != 0.0f || move.z != 0.0f;
  // Walking ends a looping motion. A single one ends by itself through the lock below.
  if (moving && special_loop) special_motion = 0;

  if (motion_lock == 0.0 && c) {
    if (moving) {
      // 24 units a second at speed 1, as move has unit length: a step of 1/12 second covers 2
      // units.
      const D3DXVECTOR3 step = move * static_cast<float>(character_speed * 24.0 * dt);
      if (!collision || down(in.keys[DIK_C])) {
        c->SetPosition(c->GetPosition() + step);
        // The walker did not follow this free move, so it must be placed anew before the next move
        // with collision.
        if (collision) resnap = true;
      } else {
        if (resnap) {
          Collision_Place(collision, &walker, c->GetPosition());
          resnap = false;
        }
        Collision_Move(collision, &walker, step);
        c->SetPosition(walker.position);
      }
    }
    // Yaw 0 faces +z, and a look along +x gives a quarter turn.
    if (look.x != 0.0f || look.z != 0.0f) c->SetYaw(std::atan2(look.x, look.z));

    const bool sprite = c->info.kind == kObjectSprite;
    const char* special = SpecialMotionFormat(special_motion);
    const char* name = special  ? special
                       : moving ? (sprite ? "RUN_%d" : "RUN")
                                : (sprite ? "STAND_%d" : "STAND");
    c->PlayMotion(name, special ? special_loop : true, 0.0);
    if (special && !special_loop) {
      // A single motion blocks walking and motion changes for its length, looked up under its
      // first frame, such as "ATTACK0_1". Clearing the number makes it play once; without the lock
      // the next step would replace it with standing or running.
      motion_lock = c->GetMotionLength(printed(special, 1).c_str());
      special_motion = 0;
    }
  }
  SetMouseCursorKind(k);
}

void CEffTest::Render() {
  D3D_SetRenderTarget(nullptr);
  if (g_D3DApp && g_D3DApp->device)
    g_D3DApp->device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  if (const std::shared_ptr<CEffFieldObj> f = field.lock()) f->DrawField(&SceneRect, nullptr);
}

int32_t CEffTest::OnMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == kMouseMoveMessage && CProcess::IsTop(kProcessName) && CursorKind == 0) SetMouseCursorKind(1);
  return 1;
}

}  // namespace dravel
