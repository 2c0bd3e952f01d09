// What effects hand to the render-item managers, for the tests of effects:
// while a trace lives, every item AddBillboardToManager accepts is recorded
// with its class, texture, pass, lifetime, start delay, parameter record and
// tween channels.
//
// Creators may set channels, fields and the start delay right after the
// hand-over, so an item is copied lazily: the trace keeps its pointer and
// copies it again when a manager is about to run its items, at the next
// hand-over or at the next read of the trace, whichever comes first, if the
// item is still in its manager's slot by then. An item that ended before that
// (deleted with its manager) keeps what it held when it was handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/render/billboard.h"

namespace test_support {

// A channel as it was set: callback, easing and operands (the first `width`
// of A and B).
struct traced_channel_t {
  TweenFunc func = TweenNone;
  EaseFunc ease = nullptr;
  int width = 0;
  float a[4] = {};
  float b[4] = {};

  bool empty() const { return func == TweenNone; }
};

struct traced_item_t {
  std::string class_name;  // the demangled dynamic type ("CBillboard")
  std::string texture;     // the texture's name, else its path; empty without one
  int32_t pass = 0;
  double lifetime = 0;
  double start_delay = 0;  // −elapsed at the start
  BillboardParams params{};
  uint32_t overtime = 0;
  traced_channel_t position, size, pivot, rotation, colour, opacity, uv;
};

// One trace at a time; it installs the manager's hand-over hook while it lives.
class effect_spawn_trace_t {
 public:
  effect_spawn_trace_t();
  ~effect_spawn_trace_t();
  effect_spawn_trace_t(const effect_spawn_trace_t&) = delete;
  effect_spawn_trace_t& operator=(const effect_spawn_trace_t&) = delete;

  // Every item handed over so far, in order.
  const std::vector<traced_item_t>& items();
  void clear();

 private:
  struct pending_t {
    CBillboard* item;
    int32_t pass;
    int32_t slot;
    size_t index;  // into items_
  };
  static void on_hand_over(CBillboard* item);
  // Copies the pending items that are still in their slots; `arriving` is the
  // item being handed over now, which may sit where a pending one ended.
  void settle(const CBillboard* arriving);

  std::vector<traced_item_t> items_;
  std::vector<pending_t> pending_;
};

}  // namespace test_support
