// The ".spr" reader: the magic and counts, the textures, anchor points, cells,
// cell transforms and animation records of every version, each count, offset
// and size checked against the file before it is read. Parsing works on bytes
// in memory; textures and sounds come through hooks so the reader can run
// without a device.
#pragma once

#include <cstdint>
#include <span>

class D3DTexture;
class DSSound;
class SpriteDefinition;

// Size of the fixed records.
constexpr size_t kSpriteHeaderBytes = 12;
constexpr size_t kSpriteTextureRecordBytes = 256;
constexpr size_t kSpriteTextureNameBytes = 252;
constexpr size_t kSpriteCellRecordBytes = 16;
constexpr size_t kSpriteTransformRecordBytes = 28;
constexpr size_t kSpriteAnimationRecordBytes = 36;
constexpr size_t kSpriteAnimationNameBytes = 32;
constexpr int32_t kSpriteAnchorEnd = 0x7FFF7FFF;

class sprite_file_hooks_t {
 public:
  virtual ~sprite_file_hooks_t() = default;
  // The texture of a record's file name; false fails the file. A hook may
  // succeed with no texture.
  virtual bool LoadTexture(const char* name, D3DTexture** out) = 0;
  // The sound of a cue's name; false (or no sound) makes no item.
  virtual bool LoadSound(const char* name, DSSound** out) = 0;
};

// Fills a new definition (its path already set, used in the log) from the
// bytes of a file. False, after logging why, for a file that is damaged or
// whose texture cannot be loaded; what was loaded stays in the definition for
// its release.
bool ParseSpriteFile(std::span<const uint8_t> bytes, SpriteDefinition& definition,
                     sprite_file_hooks_t& hooks);

// The shared definition of a sprite name (resolved in the sprite folder):
// one more reference on a listed one, or a new one read from the file with
// its textures (at `mip_levels` while "MipMap" is on) and sounds. Null when
// the file is missing or cannot be read.
SpriteDefinition* LoadSpriteDefinition(const char* name, uint32_t mip_levels);
