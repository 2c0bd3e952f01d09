// Orders and suborders that write log lines, speak, play sounds, shake the
// screen and show signs, alerts and the scope overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/gauge_orders.h"

namespace plovik::battle::act {

class log_t : public toppable_kind_t<log_t> {
 public:
  log_t(form_t form, text_t text, double delay = 0.0)
      : toppable_kind_t(std::move(form)), text(std::move(text)), delay(delay) {}
  text_t text;
  std::weak_ptr<void> owner;  // empty as made here: the line is always written
  double delay;
};

// A log line at timing point N.
template <>
class show_log_t<0> : public timed_kind_t<show_log_t<0>> {
 public:
  // The caller's handle is emptied.
  explicit show_log_t(text_t&& text) : text(std::move(text)) {}
  // The caller's handle keeps its text; the block gains a reference.
  explicit show_log_t(const text_t& text) : text(text) {}
  text_t text;
  std::weak_ptr<void> owner;
  std::shared_ptr<bool> skip;  // set: the line is not written
};
PLOVIK_ACT_TIMED_FOR_N(show_log_t)

class speak_t : public toppable_kind_t<speak_t> {
 public:
  speak_t(form_t form, const speech_lines_t& lines)
      : toppable_kind_t(std::move(form)), lines(std::make_shared<speech_lines_t>(lines)) {}
  std::shared_ptr<speech_lines_t> lines;
};

class se_speak_t : public toppable_kind_t<se_speak_t>, public has_target_t {
 public:
  se_speak_t(form_t form, unit_id speaker, text_t sound, speech_lines_t lines)
      : toppable_kind_t(std::move(form)),
        has_target_t{speaker},
        sound(std::move(sound)),
        lines(std::move(lines)) {}
  text_t sound;
  speech_lines_t lines;
};

class sound_so : public suborder_kind_t<sound_so> {
 public:
  sound_so(text_t sound, float volume, bool flag = false)
      : sound(std::move(sound)), volume(volume), flag(flag ? 1 : 0) {}
  text_t sound;
  float volume;
  uint8_t flag;  // at timing point 4 instead of 3
};

class shake_so : public suborder_kind_t<shake_so> {
 public:
  shake_so(double strength, double duration, bool flag, double lead)
      : strength(strength), duration(duration), flag(flag ? 1 : 0), lead(lead) {}
  double strength;
  double duration;  // seconds
  uint8_t flag;     // measured from timing point 4 instead of 3
  double lead;      // starts lead × duration before that point
};

// Where a sign shows: a unit and an area.
struct spot_t {
  int32_t unit = 0;
  area4_t area{};
};

class singly_so : public suborder_kind_t<singly_so> {
 public:
  singly_so(int32_t effect, int32_t unit, const area4_t& area) : singly_so(effect, unit, area, 0.0, false) {}
  singly_so(int32_t effect, const spot_t& spot, double offset)
      : effect(effect), from(spot), to(spot), offset(offset) {}
  singly_so(int32_t effect, int32_t unit, const area4_t& area, double offset, bool flag)
      : effect(effect), from{unit, area}, to{unit, area}, offset(offset), flag(flag ? 1 : 0) {}
  int32_t effect;
  spot_t from;
  spot_t to;
  double offset;
  uint8_t flag = 0;  // from timing point 7 instead of 3
};

class singly_od : public toppable_kind_t<singly_od> {
 public:
  singly_od(form_t form, int32_t effect, int32_t unit, const area4_t& area, double delay)
      : toppable_kind_t(std::move(form)), effect(effect), from{unit, area}, to{unit, area}, delay(delay) {}
  int32_t effect;
  spot_t from;
  spot_t to;
  double delay;
};

class on_enemy_t : public toppable_kind_t<on_enemy_t> {
 public:
  using toppable_kind_t::toppable_kind_t;
};

class scope_t : public toppable_kind_t<scope_t> {
 public:
  scope_t(form_t form, int32_t key, std::weak_ptr<void> object, bool flag)
      : toppable_kind_t(std::move(form)), key(key), object(std::move(object)), flag(flag ? 1 : 0) {}
  int32_t key;
  std::weak_ptr<void> object;
  uint8_t flag;
};

class scope_so : public suborder_kind_t<scope_so> {
 public:
  scope_so(int32_t key, std::weak_ptr<void> object, bool flag)
      : key(key), object(std::move(object)), flag(flag ? 1 : 0) {}
  int32_t key;
  std::weak_ptr<void> object;
  uint8_t flag;
};

// The shared layout of the on/off switches of the screen (alert, loss).
class switch_order_t : public toppable_t {
 public:
  switch_order_t(form_t form, bool on) : toppable_t(std::move(form)), on(on ? 1 : 0) {}
  uint8_t on;
};

class switch_so : public suborder_t {
 public:
  explicit switch_so(bool on) : on(on ? 1 : 0) {}
  uint8_t on;
};

class show_alert_t : public toppable_kind_t<show_alert_t, switch_order_t> {
 public:
  using toppable_kind_t::toppable_kind_t;
};

class show_alert_so : public suborder_kind_t<show_alert_so, switch_so> {
 public:
  using suborder_kind_t::suborder_kind_t;
};

class show_loss_t : public toppable_kind_t<show_loss_t, switch_order_t> {
 public:
  using toppable_kind_t::toppable_kind_t;
};

class show_loss_so : public suborder_kind_t<show_loss_so, switch_so> {
 public:
  using suborder_kind_t::suborder_kind_t;
};

class touch_ladar_so : public suborder_kind_t<touch_ladar_so> {
 public:
  explicit touch_ladar_so(std::vector<int32_t> cells) : cells(std::move(cells)) {}
  std::vector<int32_t> cells;  // linear floor-cell indexes
};

}  // namespace plovik::battle::act
