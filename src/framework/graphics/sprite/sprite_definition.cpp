#include "framework/graphics/sprite/sprite_definition.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/mbcs.h"

namespace {

// Upper-cases a single-byte letter for comparison; double-byte
// characters are stepped over by the callers.
unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// At the device's teardown every texture record is destroyed, whoever still
// holds it. A definition that outlives the device (a sprite somebody never
// released) gives its textures back first and is no longer found by its path,
// so it never draws a destroyed texture and a later load reads the file again.
void forget_sprite_textures() {
  std::vector<SpriteDefinition*>& list = SpriteDefinitionList();
  for (SpriteDefinition* definition : list)
    for (D3DTexture*& texture : definition->textures) {
      if (texture) texture->Release();
      texture = nullptr;
    }
  list.clear();
}

const bool kSpriteKindRegistered = RegisterDeviceResourceKind(
    {device_resource_rank::kSpriteTextures, 0, nullptr, nullptr, forget_sprite_textures});

}  // namespace

std::vector<SpriteDefinition*>& SpriteDefinitionList() {
  static std::vector<SpriteDefinition*> list;
  return list;
}

SpriteDefinition::SpriteDefinition() { SpriteDefinitionList().push_back(this); }

SpriteDefinition::~SpriteDefinition() {
  for (D3DTexture*& texture : textures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  for (DSSound*& sound : sounds) {
    if (sound) sound->Release();
    sound = nullptr;
  }
  auto& list = SpriteDefinitionList();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

int32_t SpriteDefinition::Release() {
  const int32_t remaining = --ref_count;
  if (remaining <= 0) delete this;
  return remaining;
}

const uint16_t* SpriteDefinition::CodeStart(const sprite_animation_t& animation) {
  if (!animation.block || !animation.name) return nullptr;
  // The name follows the length word and is padded with zeros to an even size.
  const size_t name_bytes = (std::strlen(animation.name) + 2) & ~size_t{1};
  return animation.block + 1 + name_bytes / 2;
}

SpriteDefinition* FindSpriteDefinition(const char* path) {
  if (!path) return nullptr;
  for (SpriteDefinition* definition : SpriteDefinitionList())
    if (SameSpritePath(definition->path, path)) return definition;
  return nullptr;
}

void ClearSpriteDefinitions() { SpriteDefinitionList().clear(); }

std::string_view SpriteNameKey(std::string_view name, char* buffer) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    buffer[i] = static_cast<char>(fold(c));
    if (IsCp932LeadByte(c) && i + 1 < name.size()) {
      buffer[i] = name[i];
      buffer[i + 1] = name[i + 1];
      ++i;
    }
  }
  return std::string_view(buffer, name.size());
}

std::string SpriteNameKey(std::string_view name) {
  std::string key(name.size(), '\0');
  SpriteNameKey(name, key.data());
  return key;
}

bool SameSpritePath(const char* a, const char* b) {
  for (;;) {
    const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (IsCp932LeadByte(ca) && a[1] != '\0') {
      if (ca != cb || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (fold(ca) != fold(cb)) return false;
    if (ca == '\0') return true;
    ++a;
    ++b;
  }
}
