// The scene layer commands of the scripts: layers, patches, sprites, names,
// rule transitions, captures, removal, priorities, the step queue of
// `_effect`, and the timed and strict waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/scene/tween_record.h"

void Script_layer(const char* image, const char* object, int32_t alpha, int32_t red, int32_t green,
                  int32_t blue, int32_t priority, double x, double y);
void Script_patch(const char* image, const char* object, int32_t x, int32_t y);
void Script_sprite(const char* file, const char* object, double x, double y, const char* animation,
                   bool loop);
void Script_rename(const char* object, const char* new_name);
void Script_trans(const char* object, const char* rule, float smoothness);
void Script_capture(const char* object, const char* source, int32_t priority, double scale, double fade);
void Script_clear(const char* object);
void Script_priority(const char* object, int32_t priority);
void Script_effect(int32_t kind, int32_t alpha, int32_t red, int32_t green, int32_t blue, const char* text,
                   int32_t easing, double x, double y, double time);
// 0 no such object (or no object named), 1 its steps are done, 2 they still run.
int32_t Script_wait(const char* object, bool clear, double seconds);
void Script_strict_wait(bool skippable, double end_time);
void Script_stand(const char* image, int32_t position, double seconds, int32_t easing);

// The commands' own state.
struct scene_command_state_t {
  std::string current_object;
  std::vector<SceneStep> queue;
  int32_t sprite_number = 0;  // the next "sp%04d"
};
scene_command_state_t& SceneCommands();

// What the commands reach in subsystems that fill them later; each optional.
struct scene_command_hooks_t {
  // The title's record of pictures seen.
  void (*set_me_flag)(const char* image, int32_t value) = nullptr;
  // Standing portraits.
  void (*show_standing_portrait)(const char* image, int32_t position, double fade, int32_t easing,
                                 const char* key) = nullptr;
  bool (*image_cache_clear_marked)() = nullptr;  // and clears the mark
  // Monotonic seconds of the strict waits.
  double (*clock)() = nullptr;
};
scene_command_hooks_t& SceneCommandHooks();
