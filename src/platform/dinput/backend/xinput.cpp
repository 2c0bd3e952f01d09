/*
 * Provides XInput's state and capability calls on top of SDL game controllers. XInputGetState has
 * SDL refresh the pads, gets the port's controller from the pad catalog, converts its buttons and
 * axes, and compares the result with the port's last reading to decide the packet number.
 * XInputGetCapabilities needs just a connected pad and gives a fixed answer.
 */
#include "platform/dinput/xinput.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "platform/dinput/backend/pad_catalog.h"

namespace {

// What a port last reported, kept while the port is empty, so the packet number goes on counting
// when a pad returns.
struct port_memory_t {
  XINPUT_GAMEPAD last{};
  DWORD packet = 0;
  // No attached pad has id -1, so the first successful read always counts as a change and yields
  // packet 1.
  SDL_JoystickID id = -1;
};

std::array<port_memory_t, XUSER_MAX_COUNT>& memory() {
  static std::array<port_memory_t, XUSER_MAX_COUNT> m;
  return m;
}

SHORT thumb(SDL_GameController* controller, SDL_GameControllerAxis axis, bool flip) {
  int value = SDL_GameControllerGetAxis(controller, axis);
  // SDL's y axes grow downward, XInput's upward.
  if (flip) value = -value;
  // Needed after the flip: -32768 negated is 32768, one more than a SHORT holds.
  if (value > 32767) value = 32767;
  if (value < -32768) value = -32768;
  return static_cast<SHORT>(value);
}

// Scales SDL's 0 to 32767 down to 0 to 255, rounding down: 16384 gives 127 and 32767 gives 255.
// Readings up to 128 come out as 0.
BYTE trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  int value = SDL_GameControllerGetAxis(controller, axis);
  if (value <= 0) return 0;
  return static_cast<BYTE>(value * 255 / 32767);
}

// Sets every button, trigger and stick field. A button without a row in the table, such as the
// guide button, is not reported.
void read_gamepad(SDL_GameController* c, XINPUT_GAMEPAD* pad) {
  struct bit_t {
    SDL_GameControllerButton button;
    WORD bit;
  };
  static constexpr bit_t kButtons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
      {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
      {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
      {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
  };
  WORD buttons = 0;
  for (const bit_t& b : kButtons)
    if (SDL_GameControllerGetButton(c, b.button)) buttons |= b.bit;
  pad->wButtons = buttons;
  pad->bLeftTrigger = trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  pad->bRightTrigger = trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  pad->sThumbLX = thumb(c, SDL_CONTROLLER_AXIS_LEFTX, false);
  pad->sThumbLY = thumb(c, SDL_CONTROLLER_AXIS_LEFTY, true);
  pad->sThumbRX = thumb(c, SDL_CONTROLLER_AXIS_RIGHTX, false);
  pad->sThumbRY = thumb(c, SDL_CONTROLLER_AXIS_RIGHTY, true);
}

}  // namespace

DWORD XInputGetState(DWORD user_index, XINPUT_STATE* state) {
  if (user_index >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
  // Done before the read so that the values are current even if the caller has not pumped events
  // since the last call.
  platform::input::UpdatePads();
  SDL_GameController* controller = platform::input::XInputPortController(user_index);
  if (!controller) return ERROR_DEVICE_NOT_CONNECTED;
  XINPUT_GAMEPAD pad{};
  read_gamepad(controller, &pad);
  port_memory_t& m = memory()[user_index];
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // The id is compared too, so a different pad on the same port gets a new packet number even if
  // its sticks and buttons read the same. An unchanged reading keeps the number, which lets
  // callers skip it.
  if (id != m.id || std::memcmp(&pad, &m.last, sizeof(pad)) != 0) {
    m.id = id;
    m.last = pad;
    ++m.packet;
  }
  state->dwPacketNumber = m.packet;
  state->Gamepad = pad;
  return ERROR_SUCCESS;
}

// Accepts flags of 0 or XINPUT_FLAG_GAMEPAD and refuses other bits. The answer is the same for
// every connected pad; the device itself is not asked what it has.
DWORD XInputGetCapabilities(DWORD user_index, DWORD flags, XINPUT_CAPABILITIES* capabilities) {
  if (user_index >= XUSER_MAX_COUNT || !capabilities || (flags & ~XINPUT_FLAG_GAMEPAD) != 0) {
    return ERROR_BAD_ARGUMENTS;
  }
  if (!platform::input::XInputPortController(user_index)) return ERROR_DEVICE_NOT_CONNECTED;
  // Clears the fields that are not set below.
  std::memset(capabilities, 0, sizeof(*capabilities));
  capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
  capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
  capabilities->Gamepad.wButtons = 0xF3FF;  // every button XInput defines
  capabilities->Gamepad.bLeftTrigger = 0xFF;
  capabilities->Gamepad.bRightTrigger = 0xFF;
  // In a capability answer this is a mask of the bits the stick can deliver, not a position: the
  // low six bits are clear. Read as a SHORT it is -64.
  capabilities->Gamepad.sThumbLX = static_cast<SHORT>(0xFFC0);
  capabilities->Gamepad.sThumbLY = static_cast<SHORT>(0xFFC0);
  capabilities->Gamepad.sThumbRX = static_cast<SHORT>(0xFFC0);
  capabilities->Gamepad.sThumbRY = static_cast<SHORT>(0xFFC0);
  capabilities->Vibration.wLeftMotorSpeed = 0xFF;
  capabilities->Vibration.wRightMotorSpeed = 0xFF;
  return ERROR_SUCCESS;
}
