// The animation events of X-file objects: per animation set, a stop-at-end
// flag and events at source-tick times, read from the object's .x file. Sound
// events hold the sound loaded for them; the callback data of an event key
// points at the event's data record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

class DSSound;

// Event kind 0: a sound effect; its value is the sound number ("se%03d").
constexpr uint32_t kXEventSound = 0;

// What an event key hands to the object's event callback.
struct x_event_data_t {
  uint32_t kind;
  uint32_t value;
  DSSound* sound;  // kind 0: the sound loaded for the value, or null
};

struct x_event_t {
  uint32_t time;  // in the set's source ticks
  x_event_data_t data;
};

// One set's events. Holds one reference of each sound.
struct x_event_list_t {
  x_event_list_t() = default;
  ~x_event_list_t();
  x_event_list_t(const x_event_list_t&) = delete;
  x_event_list_t& operator=(const x_event_list_t&) = delete;

  uint32_t stop_at_end = 0;  // 1: hold the last pose at the end
  std::vector<x_event_t> events;
};

// Set name (as written in the file) -> its events. The lists are shared with
// duplicates: the callback keys of the shared animation sets point into them,
// so a list lives as long as any object whose sets may fire its keys.
using x_event_map_t = std::map<std::string, std::shared_ptr<const x_event_list_t>>;

// Parses the data of an animation-event record: a zero-terminated set name,
// then uint32 stop-at-end, uint32 count N and N events of three uint32 {time,
// kind, value}. False (nothing filled) when the data is shorter than it says.
bool ParseXEventRecord(const void* data, size_t size, std::string* name, uint32_t* stop_at_end,
                       std::vector<x_event_t>* events);

// Lower-cases the single-byte letters of a code page 932 name (animation-set
// lookup keys).
std::string LowerAnimationName(const char* name);
