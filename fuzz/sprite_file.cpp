// Sprite files from outside must parse or be rejected cleanly: every count,
// offset and size is checked against the file before it is read, and what a
// parsed file yields stays inside its own buffers.
#include "framework/graphics/sprite/sprite_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "plib/log.h"

namespace {

// Textures and sounds succeed without a device; the sound names make items.
class hooks_t final : public sprite_file_hooks_t {
 public:
  bool LoadTexture(const char* name, D3DTexture** out) override {
    if (std::strlen(name) >= 252) __builtin_trap();
    *out = nullptr;
    return true;
  }
  bool LoadSound(const char* name, DSSound** out) override {
    *out = nullptr;
    return name[0] != 'x';
  }
};

// Walks every compiled block as the player does and plays every animation a
// little, in both directions of the mirror flags.
void exercise(SpriteDefinition* def) {
  const uint16_t* begin = def->code.data();
  const uint16_t* end = begin + def->code.size();
  for (const sprite_animation_t& animation : def->animations) {
    if (animation.block < begin || animation.block >= end) __builtin_trap();
    if (animation.block + animation.block[0] / 2 > end) __builtin_trap();
    const uint16_t* code = SpriteDefinition::CodeStart(animation);
    const uint16_t* block_end = animation.block + animation.block[0] / 2;
    if (code >= block_end || block_end[-1] != kSpriteCodeEnd) __builtin_trap();
  }
  ISprite sprite;
  sprite.definition = def;
  def->AddRef();
  for (const sprite_animation_t& animation : def->animations) {
    for (uint32_t flags : {kSpritePlaying | kSpriteLoop, kSpritePlaying | kSpriteMirrorX | kSpriteMirrorY}) {
      sprite.StartAnimation(&animation, flags, 0.013);
      for (double step : {0.001, 0.05, 0.5, 3.0}) sprite.Advance(step);
      if (sprite.current_frame >= static_cast<int32_t>(kSpriteFrameLimit)) __builtin_trap();
      (void)sprite.CurrentAnchors();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  auto* def = new SpriteDefinition;
  std::memcpy(def->path, "fuzz.spr", 9);
  hooks_t hooks;
  if (ParseSpriteFile(std::span<const uint8_t>(bytes.data(), bytes.size()), *def, hooks)) {
    if (def->texture_count > kSpriteMaxTextures || def->sound_count > kSpriteMaxSounds) __builtin_trap();
    if (def->code.size() * 2 > kSpriteCodeBytes) __builtin_trap();
    for (const sprite_cell_t& cell : def->cells)
      if (cell.texture < 0 || cell.texture >= def->texture_count) __builtin_trap();
    exercise(def);
  }
  def->Release();
  return 0;
}
