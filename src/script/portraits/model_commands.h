// The portrait-model commands of the scripts: free and standing models on
// the scene, their motions, expressions and memos, and the behaviours the
// portraits run each frame (eyes that follow the pointer, tap areas, idle
// motions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

void Script_l2d_layer(const char* model, const char* object, int32_t priority);
void Script_l2d_motion(const char* motion, const char* object, int32_t mode);
std::string Script_l2d_motion_memo(const char* motion, const char* object);
void Script_l2d_express(const char* expression, const char* object);
void Script_l2d_stand(const char* model, int32_t position, double seconds, int32_t easing);
void Script_l2d_eyes(const char* object);
void Script_l2d_touch(const char* area, const char* motion, const char* voices, const char* object);
void Script_l2d_free(double interval, const char* motion, const char* voices, const char* object);
// The manager's speed factor; nothing without a manager.
void Script_l2d_speed(double speed);

// Fixed request fields: at most `bytes` bytes, cut before a Shift-JIS
// character that would not fit whole.
std::string FitRequestField(std::string_view text, size_t bytes);
