/*
 * Plays scripted animations on sprites and keeps the live sprites in one list, in creation order.
 * StartAnimation points a sprite at its animation's 16-bit code and runs a first Advance; later
 * Advance calls, made singly or through AdvanceAll, use up the elapsed time pattern by pattern and
 * then frame by frame, moving the sprite and firing events and sounds on the way. An event
 * callback can delete the sprite, so after a false result from Advance, RunRestOfPattern or
 * FireEvent its members must not be touched.
 */
#include "framework/graphics/sprite/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/graphics/sprite/sprite_file.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"

namespace {

int32_t g_serial_counter = 0;
// Set while StartAnimation runs its first advance.
bool g_starting = false;

// The copies of the list that AdvanceAll passes are walking; a sprite that is
// destroyed meanwhile clears its entries, so it is never reached afterwards.
std::vector<std::vector<ISprite*>*> g_walks;
// The buffer of the outermost pass, kept between frames.
std::vector<ISprite*> g_spare_walk;

// Truncation toward zero that saturates instead of overflowing.
int32_t trunc_int(double value) {
  // Written as a negated test so that NaN lands here too and gives 0. In range the fraction is
  // dropped, 7.9 to 7 and -7.9 to -7, while 3e9 gives INT32_MAX on the next line.
  if (!(value > -2147483648.0)) return value != value ? 0 : std::numeric_limits<int32_t>::min();
  if (!(value < 2147483648.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

bool is_frame(uint16_t word) { return word < kSpriteFrameLimit; }

// The words a pattern item takes (control codes carry one argument).
size_t item_words(uint16_t word) { return (word == kSpriteCodeEvent || word == kSpriteCodeSound) ? 2 : 1; }

}  // namespace

// Doubly linked list through the sprites themselves, so adding and removing allocate nothing. Head
// and tail are function-local statics and thus ready even for a sprite constructed during static
// initialisation.
struct sprite_list_t {
  static ISprite*& head() {
    static ISprite* value = nullptr;
    return value;
  }
  static ISprite*& tail() {
    static ISprite* value = nullptr;
    return value;
  }
  static void append(ISprite* sprite) {
    sprite->list_prev_ = tail();
    sprite->list_next_ = nullptr;
    if (tail())
      tail()->list_next_ = sprite;
    else
      head() = sprite;
    tail() = sprite;
  }
  static void remove(ISprite* sprite) {
    if (sprite->list_prev_)
      sprite->list_prev_->list_next_ = sprite->list_next_;
    else if (head() == sprite)
      head() = sprite->list_next_;
    if (sprite->list_next_)
      sprite->list_next_->list_prev_ = sprite->list_prev_;
    else if (tail() == sprite)
      tail() = sprite->list_prev_;
    sprite->list_prev_ = sprite->list_next_ = nullptr;
  }
  static ISprite* next(const ISprite* sprite) { return sprite->list_next_; }
};

int32_t NextSpriteSerial() { return ++g_serial_counter; }
ISprite* FirstSprite() { return sprite_list_t::head(); }
ISprite* NextSprite(const ISprite* sprite) { return sprite ? sprite_list_t::next(sprite) : nullptr; }

ISprite::ISprite() {
  pivot_offset_y = std::numeric_limits<float>::quiet_NaN();
  serial = NextSpriteSerial();
  sprite_list_t::append(this);
}

ISprite::ISprite(const ISprite& other) : ISprite() {
  *this = other;
  // The delegated constructor already took a number, but the assignment brings in the other's
  // fields, so a new one is drawn after it: copying sprite 1 straight away gives 3, not 2.
  serial = NextSpriteSerial();
}

ISprite::~ISprite() {
  if (definition) definition->Release();
  definition = nullptr;
  sprite_list_t::remove(this);
  for (std::vector<ISprite*>* walk : g_walks)
    std::replace(walk->begin(), walk->end(), this, static_cast<ISprite*>(nullptr));
}

ISprite& ISprite::operator=(const ISprite& other) {
  if (this == &other) return *this;
  // The copy holds its own reference, so each sprite releases exactly one.
  if (other.definition) other.definition->AddRef();
  // Must come before the field copy, which overwrites definition and would lose the old reference.
  if (definition) definition->Release();
  sprite_fields_t::operator=(other);
  return *this;
}

// A failed load leaves the sprite as it was. On success the sprite takes over the reference it
// gets and stops playing, so Advance moves nothing until an animation is started.
bool ISprite::Load(const char* name, uint32_t mip_levels) {
  SpriteDefinition* loaded = LoadSpriteDefinition(name, mip_levels);
  if (!loaded) return false;
  if (definition) definition->Release();
  definition = loaded;
  // Playback pointed into the old definition's code.
  code_start = pattern_position = script_position = nullptr;
  flags &= ~kSpritePlaying;
  scale_x = scale_y = scale_z = 1.0f;
  color = 0xFFFFFFFF;
  texture_filter = 1;
  detached = 0;
  sound_count = loaded->sound_count;
  return true;
}

ISprite* CreateSprite(const char* name, uint32_t mip_levels) {
  auto* sprite = new ISprite;
  if (!sprite->Load(name, mip_levels)) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

int32_t ISprite::FindAnimation(const char* name, int32_t length) const {
  if (!name || !definition) return -1;
  // A negative length means the name ends at its terminator; either way it is cut to
  // kSpriteLookupNameMax, the size of the key buffer.
  size_t size = length < 0 ? strnlen(name, kSpriteLookupNameMax) : static_cast<size_t>(length);
  size = std::min(size, kSpriteLookupNameMax);
  char key[kSpriteLookupNameMax];
  const auto it = definition->names.find(SpriteNameKey(std::string_view(name, size), key));
  return it == definition->names.end() ? -1 : it->second;
}

const sprite_animation_t* ISprite::GetAnimation(const char* name, int32_t length) const {
  const int32_t index = FindAnimation(name, length);
  return index < 0 ? nullptr : &definition->animations[static_cast<size_t>(index)];
}

double ISprite::GetAnimationLength(const char* name) const {
  if (!definition) return 0.0;
  const sprite_animation_t* animation = GetAnimation(name ? name : animation_name.c_str());
  return animation ? animation->duration_ms * 0.001 : 0.0;
}

bool ISprite::SetAnimation(const char* name, uint32_t new_flags, double start_time) {
  return StartAnimation(GetAnimation(name), new_flags, start_time);
}

bool ISprite::StartAnimation(const sprite_animation_t* animation, uint32_t new_flags, double start_time) {
  if (!definition || !animation) return false;
  animation_name = animation->name;
  code_start = script_position = SpriteDefinition::CodeStart(*animation);
  pattern_position = nullptr;
  move_x = move_y = move_z = 0.0f;
  current_frame = -1;
  frame_ms = 20;
  speed = 1.0f;
  elapsed = pattern_duration = pattern_time = frame_time = 0.0;
  moves_to_apply = moves_applied = 0;
  pattern_active = 0;
  // Without kSpritePlaying in new_flags the Advance below returns early, leaving current_frame at
  // -1.
  flags = new_flags;
  const bool was_starting = g_starting;
  // Makes Advance read a script command even for a start_time of 0, so the first frame is set at
  // once. The old value is put back because a start can be nested in another's callback.
  g_starting = true;
  Advance(start_time);  // may delete the sprite through its event callback
  g_starting = was_starting;
  return true;
}

const sprite_anchor_list_t* ISprite::CurrentAnchors() const {
  if (!definition || current_frame < 0 || static_cast<size_t>(current_frame) >= definition->anchors.size())
    return nullptr;
  return &definition->anchors[static_cast<size_t>(current_frame)];
}

bool ISprite::FireEvent(int32_t letter) {
  if (on_event && on_event(this, letter, on_event_user) == 0) {
    delete this;
    return false;
  }
  return true;
}

void ISprite::PlaySound(uint16_t index) {
  if (index >= kSpriteMaxSounds) return;
  DSSound* sound = definition->sounds[index];
  if (!sound || !sound->Buffer()) return;
  // A level of 10000 passes 0 and a level of 0 passes -10000, the two ends of DirectSound's volume
  // range.
  sound->SetVolume(SoundEffectLevel - 10000);
  sound->Buffer()->Play(0, 0, 0);
}

void ISprite::MoveStep() {
  if (definition->is_3d) {
    x3 += move_x;
    y3 += move_y;
    z3 += move_z;
  } else {
    // In 2D each step is truncated: a move_x of 7.5 adds 7 per frame, so four frames add 28, where
    // ApplyMoves(4) truncates the product once and adds 30.
    x += static_cast<float>(trunc_int((flags & kSpriteMirrorX) ? -move_x : move_x));
    y += static_cast<float>(trunc_int((flags & kSpriteMirrorY) ? -move_y : move_y));
  }
  ++moves_applied;
}

void ISprite::ApplyMoves(uint32_t count) {
  const double m = count;
  if (definition->is_3d) {
    x3 += static_cast<float>(m * move_x);
    y3 += static_cast<float>(m * move_y);
    z3 += static_cast<float>(m * move_z);
  } else {
    x += static_cast<float>(trunc_int((flags & kSpriteMirrorX) ? -m * move_x : m * move_x));
    y += static_cast<float>(trunc_int((flags & kSpriteMirrorY) ? -m * move_y : m * move_y));
  }
}

// Catches up when time has passed the pattern's end: events still fire and frames still move the
// sprite, but sounds are skipped.
bool ISprite::RunRestOfPattern() {
  while (*pattern_position != kSpriteCodePatternEnd) {
    const uint16_t word = *pattern_position;
    if (word == kSpriteCodeEvent) {
      if (!FireEvent(pattern_position[1])) return false;
    } else if (is_frame(word)) {
      current_frame = word;
      if (moves_applied < moves_to_apply) MoveStep();
    }
    pattern_position += item_words(word);
  }
  pattern_active = 0;
  return true;
}

bool ISprite::Advance(double step) {
  if (!definition) return false;
  drawn = 0;
  const bool starting = g_starting;
  if (!starting && step == 0.0) return true;
  if (!code_start || !(flags & kSpritePlaying)) return true;

  const double s = speed * step;
  elapsed += s;
  pattern_time += s;
  frame_time += s;

  bool command_ran = false;
  bool restarted = false;
  // A looping script whose patterns take no time would restart for ever.
  bool time_since_restart = true;
  // A start stops after one command; otherwise patterns are finished until one lasts at least as
  // long as the time left.
  while (starting ? !command_ran : pattern_time > pattern_duration) {
    if (pattern_active && !RunRestOfPattern()) return false;
    if (moves_to_apply > moves_applied) ApplyMoves(moves_to_apply - moves_applied);
    moves_applied = 0;
    if (restarted ? pattern_time > 0.0 : step > 0.0) {
      // Carries the excess into the next pattern: 0.13 s spent in a pattern of 0.08 s leaves 0.05
      // s.
      pattern_time -= pattern_duration;
      frame_time = pattern_time;
    }
    if (*script_position == kSpriteCodeEnd) {
      // Zero here ends the advance without deleting the sprite, unlike an event callback's zero;
      // no member is touched after it.
      if (on_end && on_end(this, pattern_time, on_end_user) == 0) return false;
      script_position = code_start;
      frame_ms = 20;
      elapsed = pattern_time;
      pattern_duration = 0.0;
      frame_time = pattern_time;
      if (!(flags & kSpriteLoop)) {
        flags &= ~kSpritePlaying;
        return true;
      }
      if (restarted && !time_since_restart) break;
      restarted = true;
      time_since_restart = false;
    }
    while (*script_position == kSpriteCodeSpeed) {
      frame_ms = script_position[1];
      script_position += 2;
    }
    uint32_t frames = 0;
    if (*script_position == kSpriteCodePattern) {
      // Playback starts at the pattern's first word while script_position runs ahead past its end,
      // counting frames: 4 frames at 20 ms last 0.08 s.
      pattern_position = ++script_position;
      while (*script_position != kSpriteCodePatternEnd) {
        if (is_frame(*script_position)) ++frames;
        script_position += item_words(*script_position);
      }
      ++script_position;
      pattern_duration = frames * (frame_ms * 0.001);
      if (pattern_duration > 0.0) time_since_restart = true;
      // A pattern with no move command after it keeps the per-frame move of the one before.
      moves_to_apply = (move_x != 0.0f || move_y != 0.0f || move_z != 0.0f) ? frames : 0;
      pattern_active = 1;
    } else {
      pattern_active = 0;
      moves_to_apply = 0;
    }
    moves_applied = 0;
    if (*script_position == kSpriteCodeMove) {
      float value[3] = {0.0f, 0.0f, 0.0f};
      if (definition->is_3d) {
        // The three floats fill six 16-bit words that need not be float-aligned, hence memcpy and
        // a step of 1 + 6 words.
        std::memcpy(value, script_position + 1, sizeof value);
        script_position += 7;
      } else {
        value[0] = static_cast<int16_t>(script_position[1]);
        value[1] = static_cast<int16_t>(script_position[2]);
        script_position += 3;
      }
      if (frames == 0) {
        move_x = move_y = move_z = 0.0f;
        moves_to_apply = 0;
      } else {
        // The command gives the distance for the whole pattern: 30 over 4 frames is 7.5 a frame.
        // The branch above keeps a pattern without frames from dividing by zero.
        move_x = value[0] / static_cast<float>(frames);
        move_y = value[1] / static_cast<float>(frames);
        move_z = value[2] / static_cast<float>(frames);
        moves_to_apply = (move_x != 0.0f || move_y != 0.0f || move_z != 0.0f) ? frames : 0;
      }
    }
    command_ran = true;
  }

  if (s > 0.0 && on_advance && on_advance(this, s, on_advance_user) == 0) return false;

  if (!pattern_position || !pattern_active) return true;
  const double frame_seconds = frame_ms * 0.001;
  if (!command_ran && frame_time <= frame_seconds) return true;
  // The first frame of a new pattern costs no time. With 0.05 s and 20 ms frames, the first frame
  // is set, the second leaves 0.03 s and the third 0.01 s, where the loop stops.
  bool first = command_ran;
  bool ended = false;
  do {
    for (;;) {
      const uint16_t word = *pattern_position;
      if (word == kSpriteCodeEvent) {
        if (!FireEvent(pattern_position[1])) return false;
      } else if (word == kSpriteCodeSound) {
        PlaySound(pattern_position[1]);
      } else {
        break;
      }
      pattern_position += 2;
    }
    // Codes after the last frame have run by now; current_frame keeps that frame until another
    // pattern sets one.
    if (*pattern_position == kSpriteCodePatternEnd) {
      pattern_active = 0;
      ended = true;
    }
    if (!first) frame_time -= frame_seconds;
    first = false;
    if (!ended) {
      current_frame = *pattern_position++;
      if (moves_applied < moves_to_apply) MoveStep();
    }
  } while (!ended && frame_time > frame_seconds);
  return true;
}

void ISprite::AdvanceAll(double step) {
  if (step == 0.0) {
    for (ISprite* sprite = FirstSprite(); sprite; sprite = NextSprite(sprite)) sprite->drawn = 0;
    return;
  }
  // The walk goes over a copy, so sprites created by callbacks wait for a later pass and destroyed
  // ones show up as null. A pass nested in a callback finds the spare buffer empty and allocates
  // its own.
  std::vector<ISprite*> walk = std::move(g_spare_walk);
  walk.clear();
  for (ISprite* sprite = FirstSprite(); sprite; sprite = NextSprite(sprite)) walk.push_back(sprite);
  g_walks.push_back(&walk);
  for (size_t i = 0; i < walk.size(); ++i) {
    ISprite* sprite = walk[i];
    if (sprite && !sprite->detached) sprite->Advance(step);
  }
  g_walks.pop_back();
  if (g_walks.empty()) g_spare_walk = std::move(walk);
}
