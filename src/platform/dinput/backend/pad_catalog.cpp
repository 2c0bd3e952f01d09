/*
 * Lists the pads SDL reports and hands out the four XInput ports. The listing side keeps nothing:
 * ListPads asks SDL afresh on each call and FindPad searches that result. The port side keeps
 * opened controllers in one static table, which XInputPortController brings up to date before it
 * reads a port. Calls that need SDL go through EnsureInputLayer first and report no pads when it
 * fails.
 */
#include "platform/dinput/backend/pad_catalog.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "platform/dinput/backend/input_events.h"

namespace platform::input {
namespace {

// A port is either an open controller with its instance id, or null with -1; both arrays must
// change together.
struct port_state_t {
  std::array<SDL_GameController*, kXInputPorts> controllers{};
  std::array<SDL_JoystickID, kXInputPorts> ids{-1, -1, -1, -1};
  // Starting at -1 makes the first refresh run in full even with no pads and a change count of 0.
  int last_count = -1;
  uint32_t last_changes = 0;
};

port_state_t& ports() {
  static port_state_t s;
  return s;
}

bool port_of(SDL_JoystickID id) {
  for (SDL_JoystickID held : ports().ids)
    if (held == id) return true;
  return false;
}

// Leaves early when nothing changed, since this runs on every port query. Otherwise it frees the
// ports of lost pads before the scan for new ones, so an arriving pad can take a port freed in the
// same pass.
void refresh_ports() {
  auto& p = ports();
  int count = SDL_NumJoysticks();
  uint32_t changes = DeviceChangeCount();
  bool lost = false;
  // Held controllers are asked directly, so a detached pad is noticed even if the count and change
  // number still match.
  for (uint32_t i = 0; i < kXInputPorts; ++i)
    if (p.controllers[i] && !SDL_GameControllerGetAttached(p.controllers[i])) lost = true;
  if (count == p.last_count && changes == p.last_changes && !lost) return;
  p.last_count = count;
  p.last_changes = changes;
  // Free the ports of pads that are gone.
  for (uint32_t i = 0; i < kXInputPorts; ++i) {
    if (p.controllers[i] && !SDL_GameControllerGetAttached(p.controllers[i])) {
      SDL_GameControllerClose(p.controllers[i]);
      p.controllers[i] = nullptr;
      p.ids[i] = -1;
    }
  }
  // New game controllers take the lowest free port, in device order.
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index)) continue;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A pad that already holds a port keeps it; without this check it would be opened again on a
    // second port.
    if (id < 0 || port_of(id)) continue;
    uint32_t free_port = kXInputPorts;
    for (uint32_t i = 0; i < kXInputPorts; ++i) {
      if (!p.controllers[i]) {
        free_port = i;
        break;
      }
    }
    // With all four ports taken, further controllers wait until a later refresh finds a free one.
    if (free_port == kXInputPorts) break;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller) continue;
    p.controllers[free_port] = controller;
    p.ids[free_port] = id;
  }
}

}  // namespace

// Occurrence 0 leaves the GUID as it is, so the first pad's instance equals its product.
// Occurrence 1 XORs byte 2 with 0x9D and byte 3 with 0x5A; occurrence 2 uses 0x3A, the low byte of
// 0x13A, and 0x5A.
GUID MakeInstanceGuid(const uint8_t sdl_guid[16], uint32_t occurrence) {
  uint8_t bytes[16];
  std::memcpy(bytes, sdl_guid, 16);
  // Bytes 2-3 of SDL's GUID hold a checksum of the name; folding the
  // occurrence in there keeps the model's vendor and product readable.
  bytes[2] ^= static_cast<uint8_t>(occurrence * 0x9Du);
  bytes[3] ^= static_cast<uint8_t>((occurrence >> 8) ^ (occurrence ? 0x5Au : 0u));
  return GuidFromBytes(bytes);
}

size_t ListPads(pad_entry_t* out, size_t capacity) {
  if (!EnsureInputLayer()) return 0;
  int count = SDL_NumJoysticks();
  size_t written = 0;
  for (int index = 0; index < count && written < capacity; ++index) {
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    // Counts identical pads at lower indexes: the third of three equal pads gets 2.
    uint32_t occurrence = 0;
    for (int earlier = 0; earlier < index; ++earlier) {
      SDL_JoystickGUID other = SDL_JoystickGetDeviceGUID(earlier);
      if (std::memcmp(other.data, guid.data, 16) == 0) ++occurrence;
    }
    pad_entry_t& e = out[written];
    e.device_index = index;
    e.instance_id = SDL_JoystickGetDeviceInstanceID(index);
    // Skips a pad SDL gives no id for; written has not moved, so the next pad reuses this entry.
    if (e.instance_id < 0) continue;
    e.instance = MakeInstanceGuid(guid.data, occurrence);
    e.product = GuidFromBytes(guid.data);
    e.is_controller = SDL_IsGameController(index) == SDL_TRUE;
    ++written;
  }
  return written;
}

bool FindPad(const GUID& instance, pad_entry_t* out) {
  std::array<pad_entry_t, kMaxPads> pads;
  size_t n = ListPads(pads.data(), pads.size());
  for (size_t i = 0; i < n; ++i) {
    if (IsEqualGUID(pads[i].instance, instance)) {
      *out = pads[i];
      return true;
    }
  }
  return false;
}

// The port table owns the controller and closes it once the pad is gone, so callers should ask
// again for each use and not close it.
_SDL_GameController* XInputPortController(uint32_t port) {
  if (port >= kXInputPorts || !EnsureInputLayer()) return nullptr;
  refresh_ports();
  return ports().controllers[port];
}

void UpdatePads() {
  if (EnsureInputLayer()) SDL_JoystickUpdate();
}

}  // namespace platform::input
