// Reading a sprite file from the sprite folder into a shared definition, with
// its textures from the file's own folder and its sounds from the sound folder.
#include <cstring>
#include <string>

#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_file.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/wave_sound.h"
#include "platform/base/mbcs.h"
#include "platform/dsound/dsound.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace {

// The folder part of a path, with its final separator.
std::string folder_of(const std::string& path) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') cut = i + 1;
  }
  return path.substr(0, cut);
}

class file_hooks_t final : public sprite_file_hooks_t {
 public:
  // `mip_levels` counts only while the "MipMap" setting is on.
  file_hooks_t(std::string folder, uint32_t mip_levels)
      : folder_(std::move(folder)), mip_levels_(MipMap ? mip_levels : 1) {}

  bool LoadTexture(const char* name, D3DTexture** out) override {
    const std::string path = folder_ + name;
    return SUCCEEDED(LoadD3DTexture(path.c_str(), out, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, mip_levels_));
  }

  bool LoadSound(const char* name, DSSound** out) override {
    const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, name);
    if (!path) return false;
    const HRESULT hr = LoadWaveSound(path, out, DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE, 0, 1.0f);
    return SUCCEEDED(hr) && *out;
  }

 private:
  std::string folder_;
  uint32_t mip_levels_;
};

}  // namespace

SpriteDefinition* LoadSpriteDefinition(const char* name, uint32_t mip_levels) {
  if (!name) return nullptr;
  const char* resolved = GetResourcePath(RESOURCE_FOLDER::SPRITE, name);
  if (!resolved) return nullptr;
  // The rotating path buffer is reused by the texture and sound lookups.
  const std::string path(resolved);
  if (path.size() > kSpritePathMax) {
    LogPrintf("SpriteDefinition::Load: path longer than %zu bytes \"%s\"", kSpritePathMax, path.c_str());
    return nullptr;
  }
  if (SpriteDefinition* found = FindSpriteDefinition(path.c_str())) {
    found->AddRef();
    return found;
  }
  DWORD size = 0;
  void* block = LoadFile(path.c_str(), &size);
  const loaded_file_t file(block, size);
  if (!file) return nullptr;

  auto* definition = new SpriteDefinition;
  std::memcpy(definition->path, path.c_str(), path.size() + 1);
  file_hooks_t hooks(folder_of(path), mip_levels);
  if (!ParseSpriteFile(std::span<const uint8_t>(file.data(), file.size()), *definition, hooks)) {
    definition->Release();
    return nullptr;
  }
  return definition;
}
