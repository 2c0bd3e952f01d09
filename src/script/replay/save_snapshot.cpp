#include "script/replay/save_snapshot.h"

#include <algorithm>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "script/message/message_window_view.h"
#include "script/scene_services.h"

namespace {

// The render texture of the snapshot size, made again when the size setting
// changed; X1R5G5B5, else the device's default format.
D3DTexture* snapshot_target(SaveSnapshot& snapshot, bool small) {
  if (snapshot.render_texture && snapshot.render_small == small) return snapshot.render_texture.get();
  snapshot.render_texture.reset();
  const UINT width = small ? kSmallSnapshotWidth : kSnapshotWidth;
  const UINT height = small ? kSmallSnapshotHeight : kSnapshotHeight;
  D3DTexture* texture = nullptr;
  if (FAILED(CreateD3DTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5,
                              D3DPOOL_DEFAULT)) &&
      FAILED(CreateD3DTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN,
                              D3DPOOL_DEFAULT))) {
    return nullptr;
  }
  snapshot.render_texture.reset(texture);
  snapshot.render_small = small;
  return texture;
}

// The scene rectangle of the back buffer stretched into the largest 16:9
// rectangle at the top left of the render texture.
bool capture_back_buffer(SaveSnapshot& snapshot, bool small) {
  if (!g_D3DApp || !g_D3DApp->device) return false;
  IDirect3DDevice9* device = g_D3DApp->device;
  D3DTexture* target = snapshot_target(snapshot, small);
  IDirect3DTexture9* target_texture = target ? target->texture2d() : nullptr;
  if (!target_texture) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(target_texture->GetLevelDesc(0, &desc))) return false;
  LONG width = static_cast<LONG>(desc.Width);
  LONG height = width * 9 / 16;
  if (height > static_cast<LONG>(desc.Height)) {
    height = static_cast<LONG>(desc.Height);
    width = height * 16 / 9;
  }
  const RECT destination = {0, 0, width, height};
  const RECT source = {
      std::max<LONG>(SceneRect.left, 0), std::max<LONG>(SceneRect.top, 0),
      std::min<LONG>(SceneRect.right, static_cast<LONG>(PresentParameters.BackBufferWidth)),
      std::min<LONG>(SceneRect.bottom, static_cast<LONG>(PresentParameters.BackBufferHeight))};
  if (source.right <= source.left || source.bottom <= source.top || width <= 0 || height <= 0) return false;

  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (SUCCEEDED(hr)) hr = target_texture->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) hr = device->StretchRect(back, &source, surface, &destination, D3DTEXF_LINEAR);
  if (surface) surface->Release();
  if (back) back->Release();
  // A device that cannot take the picture leaves the slots without one;
  // the capture runs every free frame, so it is not logged.
  if (FAILED(hr)) return false;
  ++target->ref_count;
  snapshot.texture.reset(target);
  return true;
}

}  // namespace

void TakeSaveSnapshot() {
  SaveSnapshot& snapshot = Snapshot();
  snapshot.take_now = false;
  snapshot.snapshot_text = snapshot.page_text;
  snapshot.text_restart = true;
  snapshot.texture.reset();
  snapshot.small = SceneServices().SystemFlag(kSmallThumbnailFlag);
  capture_back_buffer(snapshot, snapshot.small);
  if (!snapshot.pending) return;
  snapshot.pending = false;
  // Slots saved meanwhile wait for this picture; the last saved goes first.
  std::vector<int32_t> slots = std::move(snapshot.waiting_slots);
  snapshot.waiting_slots.clear();
  for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
    SceneServices().DeleteSlotThumbnail(*slot);
    SceneServices().SaveSlotSnapshot(*slot, snapshot.texture.get(), snapshot.small, snapshot.snapshot_text);
  }
}

bool SaveSnapshotToSlot(int32_t slot) {
  const SaveSnapshot& snapshot = Snapshot();
  return SceneServices().SaveSlotSnapshot(slot, snapshot.texture.get(), snapshot.small,
                                          snapshot.snapshot_text) == 0;
}

void QueueSlotThumbnail(int32_t slot) {
  SaveSnapshot& snapshot = Snapshot();
  if (!snapshot.thumbnails_suppressed) snapshot.waiting_slots.push_back(slot);
}
