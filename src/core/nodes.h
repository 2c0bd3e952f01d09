// What a core draws, advances, feeds with input and renders: small node
// interfaces with a sort key, held by their owners through std::shared_ptr
// and listed only weakly in the core's containers; and the per-step input
// state handed to every advancer and input receiver.
#pragma once

#include <cstdint>
#include <memory>

#include "plib/noncopyable.h"

namespace plovik {

namespace input {
class input_t;
}

namespace draw {

// The layer of a draw node inside a core; lower values draw first.
using priority_id = int32_t;

// Priorities the engine fixes.
constexpr priority_id kRestorePriority = 1;
constexpr priority_id kLetterboxPriority = 2147483646;

struct state_t;

class node_t : private noncopyable {
 public:
  virtual ~node_t() = default;
  virtual void predraw(const state_t& /*state*/) {}
  virtual void draw(const state_t& state) = 0;

  // Code that changes either key of a listed node calls touch_order().
  priority_id priority = 0;
  float depth = 1.0f;
};

// Makes every draw container sort again before its next walk.
void touch_order();

}  // namespace draw

namespace inputter {

class node_t;
class container_t;

// The state of one advance step, handed to every advancer and receiver.
struct state_t {
  double elapsed = 0;  // the frame step after rate and boost
  double step = 0;     // what game state advances by: elapsed when advancing, else 0
  bool active = false;
  bool top = false;
  bool running = false;
  bool advancing = false;
  bool hold = false;
  bool boosted = false;
  container_t* inputters = nullptr;
  input::input_t* input = nullptr;
  bool accept_input = false;   // a receiver that takes the input clears it
  std::weak_ptr<node_t> node;  // the receiver being served
};

class node_t : private noncopyable {
 public:
  virtual ~node_t() = default;
  virtual void input(state_t& state) = 0;

  int32_t order = 0;  // ascending; change through touch_order()
};

void touch_order();

}  // namespace inputter

namespace advancer {

class node_t : private noncopyable {
 public:
  virtual ~node_t() = default;
  virtual void advance(const inputter::state_t& state) = 0;

  int32_t order = 0;  // ascending; change through touch_order()
};

void touch_order();

}  // namespace advancer

namespace graphic {
struct device_snapshot_t;
}

namespace render {

struct pass_t;

class node_t : private noncopyable {
 public:
  virtual ~node_t() = default;
  virtual void prerender(const graphic::device_snapshot_t& /*snapshot*/) {}
  virtual void render(const pass_t& pass) = 0;

  float priority = 0;  // greater values render first
};

void touch_order();

}  // namespace render

}  // namespace plovik
