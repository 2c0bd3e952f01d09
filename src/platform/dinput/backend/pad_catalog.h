// The pads SDL knows, as DirectInput and XInput see them. A DirectInput
// instance GUID is SDL's joystick GUID, which names the model and stays the
// same from run to run, made unique among identical pads by their order; so a
// stored identity finds the same pad again after a restart or a replug.
// XInput ports 0-3 go to SDL game controllers in order of arrival; a port
// keeps its pad while the pad stays attached.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/guid.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform::input {

struct pad_entry_t {
  int32_t device_index;  // SDL's current device index
  int32_t instance_id;   // SDL's joystick instance id, unique for this attachment
  GUID instance;         // DirectInput instance GUID
  GUID product;          // SDL's joystick GUID as is
  bool is_controller;    // SDL has a game controller mapping for it
};

constexpr size_t kMaxPads = 16;

// The attached joysticks in SDL's device order; returns how many were written.
size_t ListPads(pad_entry_t* out, size_t capacity);
// Finds the attached pad with that instance GUID.
bool FindPad(const GUID& instance, pad_entry_t* out);

// The instance GUID of SDL's GUID for the given occurrence (0 = the first pad
// of that model in device order).
GUID MakeInstanceGuid(const uint8_t sdl_guid[16], uint32_t occurrence);

constexpr uint32_t kXInputPorts = 4;
// The game controller on an XInput port, or null. Opening and port
// assignment happen here, refreshed when pads came or went.
_SDL_GameController* XInputPortController(uint32_t port);

// Lets SDL read the pads' current state (without draining the event queue).
void UpdatePads();

}  // namespace platform::input
