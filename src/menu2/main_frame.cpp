/*
 * Reads the menu frame's layout record and its pictures from the resource folders. The record is
 * parsed once per process and kept, while pictures are counted references that release their
 * texture when the last holder lets go. Failures come back as a zero record or a null picture, so
 * callers must cope with both.
 */
#include "menu2/main_frame.h"

#include <cstring>
#include <mutex>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/base/local_heap.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace menu2 {

SMainFrame ParseMainFrame(const uint8_t* bytes, size_t size) {
  SMainFrame record{};
  if (!bytes || size != sizeof(SMainFrame)) {
    if (bytes) LogPrintf("error: mainFrame size error. %d != %d", 64, static_cast<int>(size));
    return record;
  }
  int32_t fields[16];
  for (int i = 0; i < 16; ++i) fields[i] = plovik::layout::read(bytes, main_frame_layout::fields[i]);
  // Works only while SMainFrame's members and the layout table keep the same order, since the
  // integers are copied across as one block.
  std::memcpy(&record, fields, sizeof record);
  return record;
}

const SMainFrame& LoadMainFrame() {
  static SMainFrame record{};
  static std::once_flag once;
  // A missing or bad file is not tried again: the zero record then stays for the whole run.
  std::call_once(once, [] {
    const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, "mainFrame");
    if (!path) return;
    DWORD size = 0;
    void* block = LoadFile(path, &size);
    if (!block) return;
    record = ParseMainFrame(static_cast<const uint8_t*>(block), size);
    LocalFree(block);
  });
  return record;
}

texture_ptr_t LoadFrameImage(const char* name) {
  if (!name) return nullptr;
  const bool absolute = name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
  const char* path = absolute ? name : GetResourcePath(RESOURCE_FOLDER::PICTURE, name);
  if (!path) return nullptr;
  const std::string copy(path);
  D3DTexture* texture = nullptr;
  {
    critical_section_t::scoped_t lock(D3DResourceLock());
    // Frame pictures load at full resolution whatever the texture-size setting.
    LoadD3DTexture(copy.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 1);
  }
  if (!texture) return nullptr;
  if (!texture->texture) {
    texture->Release();
    return nullptr;
  }
  return texture_ptr_t(texture, [](D3DTexture* t) { t->Release(); });
}

texture_ptr_t LoadStandardFrames(int index) {
  static constexpr const char* kNames[6] = {"frame0", "frame1", "frame2", "frame3", "frame4", "frame5"};
  // Weak references, so the table itself keeps no picture loaded; a released one is loaded again
  // on the next request.
  static std::weak_ptr<D3DTexture> rows[6];
  if (index < 0 || index >= 6) return nullptr;
  texture_ptr_t held = rows[index].lock();
  if (!held) {
    held = LoadFrameImage(kNames[index]);
    rows[index] = held;
  }
  return held;
}

}  // namespace menu2
