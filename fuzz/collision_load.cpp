// Collision meshes from outside: the .x bytes are read as one mesh, turned
// into face records and an outline, and a walker is placed and moved over
// whatever loaded, under the address sanitizer. Nothing may stay alive.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "field/collision/collision.h"
#include "framework/graphics/d3d_application.h"
#include "plib/log.h"
#include "recording_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  if (!fuzz_support::open_recording_device()) __builtin_trap();
  if (size > 0xFFFFFFFFu) return 0;
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  Collision* c = nullptr;
  if (SUCCEEDED(Collision_LoadFromMemory(&c, bytes.data(), static_cast<DWORD>(bytes.size()), "fuzz.x"))) {
    CollisionWalker walker{{0, 0, 0}, 0.1f, 4.0f, -1};
    for (const D3DXVECTOR3& at : {c->centroids[0], D3DXVECTOR3(100, 0, -100), c->positions[0]}) {
      Collision_Place(c, &walker, at);
      for (const D3DXVECTOR3& d : {D3DXVECTOR3(1, 0, 0.5f), D3DXVECTOR3(-3, 0, 2), D3DXVECTOR3(0, 0, -0.05f)})
        Collision_Move(c, &walker, d);
    }
    // A walker that never got a face starts from the floor under it.
    CollisionWalker lost{c->positions[c->positions.size() - 1], 0.0f, 4.0f, -1};
    Collision_Move(nullptr, &lost, D3DXVECTOR3(0.5f, 0, 0.5f));
  }
  Collision_Release(nullptr);
  if (Collision_LiveCount() != 0) __builtin_trap();
  return 0;
}
