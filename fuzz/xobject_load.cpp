// .x files from outside through the program's own loading path: the
// material-name read, the hierarchy allocator, the readers of the transform,
// animation-event and material-name records, bone binding and the event
// keys. Whatever loads is then animated across its end keys, drawn, faded,
// duplicated and released on a recording device, under the address sanitizer;
// afterwards no object or mesh may be left alive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "plib/log.h"
#include "recording_device.h"

namespace {

// Reads what an event hands over, as the model code does.
void on_event(D3DObject* object, const char* set_name, const x_event_data_t* data, void* user_data) {
  volatile uintptr_t sum = reinterpret_cast<uintptr_t>(object) + reinterpret_cast<uintptr_t>(user_data);
  for (const char* p = set_name; p && *p; ++p) sum = sum + static_cast<uint8_t>(*p);
  if (data) sum = sum + data->kind + data->value;
}

void play(D3DObject* object) {
  object->event_callback = on_event;
  const int32_t sets = static_cast<int32_t>(std::min<uint32_t>(object->animation_count, 3));
  for (int32_t i = 0; i < sets; ++i) {
    object->SetAnimation(i, 0.25);
    for (double step : {0.0, 0.1, 0.02, 1.7}) object->Update(step);
  }
  if (!object->animation_names.empty())
    object->SetAnimation(object->animation_names.begin()->first.c_str(), 0.5);
  object->position = {1, 2, 3};
  object->rotation = {0.5f, 1.0f, 1.5f};
  object->flags |= kObjectWorldDirty;
  object->Update(0.4);
  object->Render();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  if (!fuzz_support::open_recording_device()) __builtin_trap();
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  auto* object = new D3DObject;
  // Texture names resolve in a folder that does not exist, so they find
  // nothing whatever the input says.
  HRESULT hr = object->LoadObjectFromMemory(bytes.data(), bytes.size(), "/nonexistent-xobject-fuzz/model.x");
  if (SUCCEEDED(hr) && object->controller) hr = object->AssignEvent();
  if (SUCCEEDED(hr)) {
    play(object);
    int32_t alpha = 96;
    object->EnumFrames(object->frame_root, SetMeshAlphaCallback, &alpha);
    if (D3DObject* copy = object->Duplicate()) {
      play(copy);
      alpha = 255;
      copy->EnumFrames(copy->frame_root, SetMeshAlphaCallback, &alpha);
      copy->Render();
      copy->DropReference();
    }
    object->Render();
  }
  object->DropReference();
  if (!D3DObjectList().empty() || !D3DMeshList().empty()) __builtin_trap();
  return 0;
}
