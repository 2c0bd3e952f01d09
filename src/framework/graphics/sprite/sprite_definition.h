// A sprite set loaded from one ".spr" file: textures with their blend modes,
// cells grouped into numbered frames, per-frame anchor points, per-cell 3-D
// rotations and scales, the sound cues and the compiled animation scripts.
// One definition is shared, by reference count, by every sprite of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class D3DTexture;
class DSSound;

constexpr int32_t kSpriteMaxTextures = 256;
constexpr int32_t kSpriteMaxSounds = 64;
// Every compiled script of one file fits in this many bytes.
constexpr size_t kSpriteCodeBytes = 65536;
// Longest resolved path of a sprite file, in bytes.
constexpr size_t kSpritePathMax = 259;
// Longest animation name a lookup takes, in bytes.
constexpr size_t kSpriteLookupNameMax = 255;

// Words of the compiled animation code. Frame numbers are the values below
// kSpriteFrameLimit; the rest are control codes.
constexpr uint16_t kSpriteFrameLimit = 0xFF00;
constexpr uint16_t kSpriteCodePatternEnd = 0xFF01;
constexpr uint16_t kSpriteCodeEvent = 0xFF03;  // then the event letter index
constexpr uint16_t kSpriteCodeSound = 0xFF04;  // then the sound index
constexpr uint16_t kSpriteCodeMove = 0xFFFC;   // then 2 int16 (2-D) or 3 floats (3-D)
constexpr uint16_t kSpriteCodePattern = 0xFFFD;
constexpr uint16_t kSpriteCodeSpeed = 0xFFFE;  // then the frame time in milliseconds
constexpr uint16_t kSpriteCodeEnd = 0xFFFF;

struct sprite_cell_t {
  uint16_t frame = 0;
  int32_t texture = 0;
  int32_t offset_x = 0, offset_y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // source rectangle in texels
  float rotation[3] = {0.0f, 0.0f, 0.0f};            // radians about x, y, z
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

// The anchor points of one frame number: x in the low 16 bits, y in the high
// 16 bits, both signed.
struct sprite_anchor_list_t {
  int32_t count = 0;
  const int32_t* points = nullptr;
};
inline int16_t SpriteAnchorX(int32_t point) { return static_cast<int16_t>(point & 0xFFFF); }
inline int16_t SpriteAnchorY(int32_t point) { return static_cast<int16_t>((point >> 16) & 0xFFFF); }

struct sprite_animation_t {
  const char* name = nullptr;       // inside the code buffer
  const uint16_t* block = nullptr;  // the block's length word
  uint32_t duration_ms = 0;
  uint32_t frame_count = 0;
};

class SpriteDefinition {
 public:
  // A definition with one reference, registered in the definition list.
  SpriteDefinition();
  SpriteDefinition(const SpriteDefinition&) = delete;
  SpriteDefinition& operator=(const SpriteDefinition&) = delete;

  int32_t AddRef() { return ++ref_count; }
  // Drops one reference; at 0 the textures and sounds are released, the
  // definition leaves the list and is deleted. Returns the remaining count.
  int32_t Release();

  // The first code word of an animation, after its length word and name.
  static const uint16_t* CodeStart(const sprite_animation_t& animation);

  int32_t ref_count = 1;
  char path[kSpritePathMax + 1] = {};
  int32_t texture_count = 0, cell_count = 0, frame_count = 0, animation_count = 0;
  int32_t sound_count = 0;
  int32_t is_3d = 0;
  int32_t version = 0;  // 2 to 5 (a 3-D "SPX0" file is version 2)
  // One list per frame number; the points live in `anchor_points`.
  std::vector<sprite_anchor_list_t> anchors;
  std::vector<int32_t> anchor_points;
  std::array<D3DTexture*, kSpriteMaxTextures> textures{};
  std::array<int32_t, kSpriteMaxTextures> blend_modes{};
  std::array<DSSound*, kSpriteMaxSounds> sounds{};
  std::vector<sprite_cell_t> cells;
  std::vector<uint16_t> code;
  std::vector<sprite_animation_t> animations;
  // Upper-cased name -> animation index.
  std::map<std::string, int32_t, std::less<>> names;

 private:
  ~SpriteDefinition();
};

// Every live definition, in creation order.
std::vector<SpriteDefinition*>& SpriteDefinitionList();
// The listed definition of a resolved path (compared ignoring case); no
// reference is added.
SpriteDefinition* FindSpriteDefinition(const char* path);
// Empties the definition list at exit without touching the definitions.
void ClearSpriteDefinitions();

// The lookup key of an animation name: the single-byte letters of the code
// page 932 text upper-cased, double-byte characters kept as they are.
std::string SpriteNameKey(std::string_view name);
// The same into a caller's buffer of at least name.size() bytes; no allocation.
std::string_view SpriteNameKey(std::string_view name, char* buffer);
// Two paths equal ignoring the case of single-byte letters.
bool SameSpritePath(const char* a, const char* b);
