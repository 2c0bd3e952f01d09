// Input helpers of the effect-test scene.
#include "field/efftest/scene_input.h"

#include <cmath>
#include <cstdlib>

#include "app/app_globals.h"
#include "field/objects/camera_object.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"

namespace dravel {

namespace {

// Turns raw DirectInput state into what the scene needs: whether devices are at rest, which way to
// walk on the ground, and how the camera changes. Stick, keys and cursor each give a vector with x
// to the right and z away from the viewer, which on_ground turns by the view into world space. The
// camera functions edit the shared field camera directly and report whether it changed, so that
// the caller can stop the walk.
constexpr int32_t kStickDeadZone = 500;
constexpr int32_t kKeyStick = 1000;
constexpr float kDegree = static_cast<float>(M_PI / 180.0);

bool down(uint8_t state) { return (state & 0x80) != 0; }
bool key(const DIApplication& in, uint32_t code) { return down(in.keys[code]); }
// False without any input object, so the idle tests below count a missing device as at rest.
bool has(uint32_t device) { return g_DIApplication && (g_DIApplication->device_flags & device); }

// The view's turn about the vertical.
float view_turn() { return g_D3DApp ? -std::atan2(g_D3DApp->view._31, g_D3DApp->view._11) : 0.0f; }

D3DXVECTOR3 on_ground(D3DXVECTOR3 v) {
  // Length is lost here, so only the ratio of x to z matters to callers, and they must rule out a
  // zero vector first. With the view turned a quarter to the right, (0, 0, 1) becomes (1, 0, 0).
  D3DXVec3Normalize(&v, &v);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, view_turn());
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &turn);
  out.y = 0.0f;
  return out;
}

}  // namespace

bool IsMouseIdle() {
  if (!has(DIAPP_MOUSE)) return true;
  const DIMouseState& m = g_DIApplication->mouse;
  // The wheel and the buttons count, but plain movement does not.
  if (m.wheel != 0) return false;
  for (uint8_t b : m.buttons)
    if (down(b)) return false;
  return true;
}

bool IsKeyboardIdle() {
  if (!has(DIAPP_KEYBOARD)) return true;
  // Only these keys hold up a wait for release. Ctrl, C, Z and the digit row are not among them.
  static constexpr uint32_t kKeys[] = {
      DIK_LSHIFT,  DIK_RSHIFT,  DIK_LMENU,   DIK_RMENU,   DIK_UP,      DIK_DOWN,    DIK_LEFT,
      DIK_RIGHT,   DIK_RETURN,  DIK_ESCAPE,  DIK_SPACE,   DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3,
      DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_NUMPADENTER};
  for (uint32_t code : kKeys)
    if (key(*g_DIApplication, code)) return false;
  return true;
}

bool IsPadIdle() {
  if (!has(DIAPP_PAD)) return true;
  const DIPadState& p = g_DIApplication->pad_state;
  // One axis at 500 or more is enough to end the rest, as in GetStickInput.
  if (std::abs(p.stick_x) >= kStickDeadZone || std::abs(p.stick_y) >= kStickDeadZone) return false;
  const uint32_t buttons = std::min<uint32_t>(g_DIApplication->pad_button_count, 128);
  for (uint32_t b = 0; b < buttons; ++b)
    if (down(p.js.rgbButtons[b])) return false;
  return true;
}

bool MouseMoved() {
  if (!g_DIApplication) return false;
  return g_DIApplication->mouse.dx != 0 && g_DIApplication->mouse.dy != 0;
}

std::optional<StickInput> GetStickInput() {
  StickInput s{0, 0};
  if (!g_DIApplication) return std::nullopt;
  const DIApplication& in = *g_DIApplication;
  if (has(DIAPP_PAD)) {
    const int32_t x = in.pad_state.stick_x, y = in.pad_state.stick_y;
    // Once either axis leaves the dead zone, both are taken as they are, so a small second axis
    // still bends the direction.
    if (std::abs(x) >= kStickDeadZone || std::abs(y) >= kStickDeadZone) s = {x, y};
  }
  struct key_move_t {
    uint32_t code;
    int32_t dx, dy;
  };
  static constexpr key_move_t kMoves[] = {{DIK_DOWN, 0, 1},     {DIK_NUMPAD2, 0, 1},  {DIK_UP, 0, -1},
                                          {DIK_NUMPAD8, 0, -1}, {DIK_RIGHT, 1, 0},    {DIK_NUMPAD6, 1, 0},
                                          {DIK_LEFT, -1, 0},    {DIK_NUMPAD4, -1, 0}, {DIK_NUMPAD9, 1, -1},
                                          {DIK_NUMPAD3, 1, 1},  {DIK_NUMPAD1, -1, 1}, {DIK_NUMPAD7, -1, -1},
                                          {DIK_NUMPAD5, 0, 1}};
  // Keys add to the stick and to each other. Up with Right gives (1000, -1000), and Left with
  // Right cancels out, which counts as no input. Numpad 5 acts as down.
  for (const key_move_t& k : kMoves)
    if (key(in, k.code)) {
      s.x += k.dx * kKeyStick;
      s.y += k.dy * kKeyStick;
    }
  if (s.x == 0 && s.y == 0) return std::nullopt;
  return s;
}

std::optional<D3DXVECTOR3> StickToGroundDirection(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return std::nullopt;
  const float angle = SceneFieldEnvironment().camera.pitch;
  // Stick y points down the screen, hence the minus. The tangent of the pitch weights depth
  // against width: at a tangent of 0.5, an input of (1000, -1000) becomes x 1000 and z 500, so the
  // diagonal leans sideways. Straight up is unaffected, since the length is normalised later.
  const D3DXVECTOR3 v(static_cast<float>(x), 0.0f, -std::trunc(std::tan(angle) * static_cast<float>(y)));
  // Truncation can bring a small depth to 0, which would leave nothing to normalise.
  if (v.x == 0.0f && v.z == 0.0f) return std::nullopt;
  return on_ground(v);
}

// A reference, so that a caller can install its own source, which then replaces the system cursor
// for every reader of ScreenCursor.
cursor_source_t& ScreenCursorSource() {
  static cursor_source_t source = nullptr;
  return source;
}

POINT ScreenCursor() {
  if (const cursor_source_t source = ScreenCursorSource()) return source();
  POINT p{0, 0};
  GetCursorPos(&p);
  return p;
}

POINT CursorInBackBuffer() {
  POINT p = ScreenCursor();
  HWND window = InputWindow();
  ScreenToClient(window, &p);
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  const LONG w = client.right - client.left, h = client.bottom - client.top;
  // A window without a client area would divide by zero, so its position stays unscaled.
  if (w > 0 && h > 0) {
    // Widened to 64 bits so that the product cannot overflow. In a client area 640 wide with a
    // ScreenWidth of 1280, x 100 becomes 200.
    p.x = static_cast<LONG>(static_cast<int64_t>(p.x) * ScreenWidth / w);
    p.y = static_cast<LONG>(static_cast<int64_t>(p.y) * ScreenHeight / h);
  }
  return p;
}

D3DXVECTOR3 GetCursorDirection(const D3DXVECTOR3& point) {
  const POINT cursor = CursorInBackBuffer();
  D3DXVECTOR3 projected(0, 0, 0);
  if (g_D3DApp) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&projected, &point, &g_D3DApp->viewport, &g_D3DApp->projection, &g_D3DApp->view,
                    &identity);
  }
  // Compares cursor and point on the screen instead of casting a ray to the ground. Screen y grows
  // downwards, so a cursor above the point gives a positive z: point (400, 300) and cursor (400,
  // 200) make (0, 0, 100), away from the viewer.
  const D3DXVECTOR3 v(static_cast<float>(cursor.x) - projected.x, 0.0f,
                      projected.y - static_cast<float>(cursor.y));
  // The cursor is exactly on the point, so there is no direction, and the zero vector tells the
  // caller to stay.
  if (v.x == 0.0f && v.z == 0.0f) return v;
  return on_ground(v);
}

bool UpdateCameraByMouse(SCameraMouse& state, double dt) {
  SFieldCamera& camera = SceneFieldEnvironment().camera;
  const SFieldCamera before = camera;
  if (!g_DIApplication) return false;
  const DIApplication& in = *g_DIApplication;
  const DIMouseState& m = in.mouse;
  const DIMouseState& was = in.mouse_previous;
  const bool left = down(m.buttons[0]), right = down(m.buttons[1]), middle = down(m.buttons[2]);
  const POINT cursor = CursorInBackBuffer();
  const bool pressed = (left && !down(was.buttons[0])) || (right && !down(was.buttons[1])) ||
                       (middle && !down(was.buttons[2]));
  const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x < ScreenWidth && cursor.y < ScreenHeight;
  // A drag has to begin with a fresh press inside the picture, but may then continue outside it.
  if (!state.dragging && pressed && inside) {
    state.dragging = true;
    state.last = cursor;
  }
  // Releasing the right button ends the drag even if another is still held, and a new press is
  // needed to start again.
  if (state.dragging && ((!right && down(was.buttons[1])) || (!left && !right && !middle)))
    state.dragging = false;
  if (state.dragging) {
    const float dx = static_cast<float>(cursor.x - state.last.x);
    const float dy = static_cast<float>(cursor.y - state.last.y);
    // 100 pixels across turn the camera by 25 degrees, and 100 down tilt it by 12.5.
    if (right && !left) {
      camera.yaw += dx * 0.25f * kDegree;
      camera.pitch += dy * 0.125f * kDegree;
      state.last = cursor;
    } else if (middle || (left && right)) {
      camera.distance += dy * 64.0f * kDegree;
      state.last = cursor;
    }
  }
  // A notch away from the user (a positive wheel) zooms in.
  if (m.wheel > 0) state.pending_zoom -= 5.0f;
  if (m.wheel < 0) state.pending_zoom += 5.0f;
  // Wheel steps are saved up and paid out at no more than 100 units a second. A notch of 5 at 60
  // steps a second goes out at about 1.67 a step, over roughly three steps. The last part is
  // applied whole, so the remainder ends at exactly 0.
  if (state.pending_zoom != 0.0f) {
    const float most = static_cast<float>(100.0 * dt);
    const float applied =
        std::fabs(state.pending_zoom) < most ? state.pending_zoom : std::copysign(most, state.pending_zoom);
    camera.distance += applied;
    state.pending_zoom -= applied;
  }
  // Compares with the copy taken on entry, so zoom still being paid out counts as a change even
  // with the mouse at rest.
  return camera.x != before.x || camera.y != before.y || camera.z != before.z || camera.yaw != before.yaw ||
         camera.pitch != before.pitch || camera.distance != before.distance;
}

bool UpdateCameraByKeys(bool rotate, bool zoom, double dt) {
  if (!g_DIApplication) return false;
  const DIApplication& in = *g_DIApplication;
  SFieldCamera& camera = SceneFieldEnvironment().camera;
  const SFieldCamera before = camera;
  const float t = static_cast<float>(dt);
  if (rotate) {
    // Rates are per second: 25 degrees of pitch here and 90 of yaw below, so a step of 1/12 second
    // yaws by 7.5 degrees.
    if (key(in, DIK_DOWN)) camera.pitch -= 0.43633232f * t;
    if (key(in, DIK_UP)) camera.pitch += 0.43633232f * t;
    if (key(in, DIK_RIGHT)) camera.yaw -= static_cast<float>(M_PI / 2) * t;
    if (key(in, DIK_LEFT)) camera.yaw += static_cast<float>(M_PI / 2) * t;
  }
  if (zoom) {
    if (key(in, DIK_PRIOR)) camera.distance -= 100.0f * t;
    if (key(in, DIK_NEXT)) camera.distance += 100.0f * t;
  }
  // Opposite keys held together cancel out and normally report no change.
  return camera.yaw != before.yaw || camera.pitch != before.pitch || camera.distance != before.distance;
}

}  // namespace dravel
