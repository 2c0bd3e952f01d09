// Timed events of a motion: a sound, a call of the figure's event handler or
// a puff of smoke at an attachment point.
#pragma once

#include <cstdint>
#include <functional>

#include "plib/basic_string.h"

namespace plovik::puppet {

class puppet_t;
class implement_t;
class locater_t;

// What plays a sound event's effect (name, volume): the sound cache's
// effect player unless a test puts its own here.
using sound_player_t = std::function<void(const plovik::basic_string_t<char>& name, float volume)>;
sound_player_t& sound_player();

// Smoke at an attachment point (none: nothing): a cloud when `small`, else a
// puff, `size` across, through the 3-D layer's services.
void spawn_smoke_at(locater_t* point, float size, bool small);

class event_t {
 public:
  virtual ~event_t() = default;
  virtual void fire(puppet_t* owner, implement_t& body) const = 0;
};

class sound_t : public event_t {
 public:
  sound_t(const plovik::basic_string_t<char>& name, float volume) : name(name), volume(volume) {}
  void fire(puppet_t* owner, implement_t& body) const override;

  plovik::basic_string_t<char> name;
  float volume = 1.0f;
};

class callback_t : public event_t {
 public:
  callback_t(int32_t key, double value) : key(key), value(value) {}
  void fire(puppet_t* owner, implement_t& body) const override;

  int32_t key = 0;
  double value = 0;
};

class smoke_t : public event_t {
 public:
  smoke_t(int32_t point, float size, bool small) : point(point), size(size), small(small) {}
  void fire(puppet_t* owner, implement_t& body) const override;

  int32_t point = -1;
  float size = 0;
  bool small = false;
};

}  // namespace plovik::puppet
