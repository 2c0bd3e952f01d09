// A playing instance of a sprite set: it references the shared definition of
// a ".spr" file, plays one animation at a time (frames, moves, sound cues and
// event letters), and is drawn in 2-D by the frame or its owner, or as a 3-D
// billboard by its owner. Every live sprite is in the program-wide list that
// the frame advances and draws once per frame.
#pragma once

#include <cstdint>

#include "framework/graphics/sprite/sprite_definition.h"
#include "platform/base/win_rect.h"
#include "plib/basic_string.h"

// Flag bits of a sprite, replaced whenever an animation starts.
constexpr uint32_t kSpriteDrawnByList = 0x1;  // drawn by ISprite::DrawAll
constexpr uint32_t kSpriteMirrorX = 0x2;
constexpr uint32_t kSpriteMirrorY = 0x4;
constexpr uint32_t kSpritePlaying = 0x8;
constexpr uint32_t kSpriteLoop = 0x10;
constexpr uint32_t kSpriteGroundDepth = 0x400;  // 3-D drawing
constexpr uint32_t kSpriteLit = 0x800;          // 3-D drawing
constexpr uint32_t kSpritePointMip = 0x1000;
constexpr uint32_t kSpriteNoDepthClip = 0x10000;        // 3-D drawing
constexpr uint32_t kSpriteOwnDepth = 0x20000;           // 2-D drawing at the sprite's depth
constexpr uint32_t kSpriteGroundDepthEyeRay = 0x40000;  // 3-D drawing

// Blend override that keeps each texture's own mode.
constexpr int32_t kSpriteBlendFromTexture = 5;

class ISprite;

// The state of a sprite, copied whole by ISprite::operator=.
struct sprite_fields_t {
  // Callbacks get the sprite, their argument and the user value; a 0 result
  // stops the advance (an event callback's 0 also deletes the sprite).
  using advance_callback_t = int (*)(ISprite* sprite, double step, void* user);
  using end_callback_t = int (*)(ISprite* sprite, double pattern_time, void* user);
  using event_callback_t = int (*)(ISprite* sprite, int32_t letter, void* user);

  SpriteDefinition* definition = nullptr;
  uint32_t flags = 0;
  float x3 = 0.0f, y3 = 0.0f, z3 = 0.0f;   // world units
  float x = 0.0f, y = 0.0f, depth = 0.0f;  // pixels; added to the 3-D position in 3-D
  float move_x = 0.0f, move_y = 0.0f, move_z = 0.0f;
  float rotation = 0.0f;        // radians about the view axis
  float pivot_offset_y = 0.0f;  // NaN: the centre of the first drawn cell
  double elapsed = 0.0, pattern_duration = 0.0, pattern_time = 0.0;
  int32_t current_frame = -1;
  uint32_t frame_ms = 20;
  double frame_time = 0.0;
  uint32_t moves_to_apply = 0, moves_applied = 0;
  int32_t pattern_active = 0;
  plovik::string_t animation_name;
  const uint16_t* code_start = nullptr;
  const uint16_t* pattern_position = nullptr;
  const uint16_t* script_position = nullptr;
  RECT bounds = {0, 0, 0, 0};
  int32_t blend_override = kSpriteBlendFromTexture;
  float scale_x = 0.0f, scale_y = 0.0f, scale_z = 0.0f;
  uint32_t color = 0;
  float brightness = 1.0f;
  float speed = 1.0f;
  int32_t texture_filter = 0;  // 0 leave the device's, 1 point, 2 linear
  float units_to_pixels = 64.0f;
  float depth_step = 1.0f;
  int32_t sound_count = 0;
  int32_t sound_slots[kSpriteMaxSounds] = {};
  advance_callback_t on_advance = nullptr;
  void* on_advance_user = nullptr;
  end_callback_t on_end = nullptr;
  void* on_end_user = nullptr;
  event_callback_t on_event = nullptr;
  void* on_event_user = nullptr;
  int32_t serial = 0;
  // Last, beside the list links: the frame's passes over the list read
  // these of every sprite.
  int32_t drawn = 0;
  int32_t detached = 0;
};

class ISprite : public sprite_fields_t {
 public:
  // Default state, the next serial number, and the end of the sprite list.
  ISprite();
  // A duplicate: default construction, assignment, then a serial of its own.
  ISprite(const ISprite& other);
  virtual ~ISprite();
  // Copies every field of `other` (serial number included); the definition is
  // shared with a reference of its own and the old one released.
  ISprite& operator=(const ISprite& other);

  bool Load(const char* name, uint32_t mip_levels);

  // Index of an animation (the name's `length` bytes, or up to its zero byte
  // with -1), or -1.
  int32_t FindAnimation(const char* name, int32_t length = -1) const;
  const sprite_animation_t* GetAnimation(const char* name, int32_t length = -1) const;
  // Seconds; null names the current animation. 0 when absent.
  double GetAnimationLength(const char* name) const;
  bool SetAnimation(const char* name, uint32_t flags, double start_time);
  bool StartAnimation(const sprite_animation_t* animation, uint32_t flags, double start_time);

  // False without a definition or when a callback stopped the advance; after
  // a 0 from the event callback the sprite no longer exists.
  bool Advance(double step);
  // Step 0 only clears every drawn-this-frame flag; otherwise advances every
  // sprite that is not detached, as listed when the pass starts. Sprites that
  // callbacks delete meanwhile are passed over.
  static void AdvanceAll(double step);

  // The current frame in 2-D at the 2-D position.
  void Draw(bool apply_blend);
  // The screen rectangle Draw would give `bounds` (empty without a
  // definition), worked out without the device: nothing is drawn or loaded.
  RECT MeasureBounds() const;
  // Draws, in list order, every attached sprite with a definition and flag 1
  // that was not drawn this frame yet.
  static void DrawAll();
  // The current frame as a 3-D billboard for one blend pass.
  void DrawTransformed(int32_t pass);

  // The anchor points of the current frame number, or null.
  const sprite_anchor_list_t* CurrentAnchors() const;

 private:
  friend struct sprite_list_t;
  bool RunRestOfPattern();
  bool FireEvent(int32_t letter);
  void PlaySound(uint16_t index);
  void MoveStep();
  void ApplyMoves(uint32_t count);

  // Links of the program-wide list; never copied.
  ISprite* list_prev_ = nullptr;
  ISprite* list_next_ = nullptr;
};

// A new sprite loaded from a sprite name; null (nothing left behind) when the
// load fails.
ISprite* CreateSprite(const char* name, uint32_t mip_levels);

// The serial counter: the next number, as each constructed sprite takes and
// as a caller gives a duplicate.
int32_t NextSpriteSerial();
// The head of the program-wide list (construction order) and the next entry.
ISprite* FirstSprite();
ISprite* NextSprite(const ISprite* sprite);
