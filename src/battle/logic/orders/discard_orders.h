// Orders that release display objects the rules were handed: at once, after
// a wait, or at a moment of an action.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/orders/kind_base.h"

namespace plovik::battle::act {

using objects_t = std::vector<node_ptr>;

class discard_t : public toppable_kind_t<discard_t> {
 public:
  discard_t(form_t form, node_ptr object) : toppable_kind_t(std::move(form)) {
    objects.push_back(std::move(object));
  }
  discard_t(form_t form, objects_t&& objects)
      : toppable_kind_t(std::move(form)), objects(std::move(objects)) {}
  // Nothing to release leaves no trace.
  bool enabled() override { return !objects.empty(); }
  objects_t objects;
};

class waited_discard_t : public toppable_kind_t<waited_discard_t, discard_t> {
 public:
  waited_discard_t(form_t form, node_ptr object, double delay)
      : toppable_kind_t(std::move(form), std::move(object)), delay(delay) {}
  double delay;  // seconds; none when not above 0
};

template <>
class discard_object_t<0> : public timed_kind_t<discard_object_t<0>> {
 public:
  // The caller's reference is emptied.
  explicit discard_object_t(node_ptr&& object) : object(std::move(object)) {}
  node_ptr object;
};
PLOVIK_ACT_TIMED_FOR_N(discard_object_t)

template <>
class discard_objects_t<0> : public timed_kind_t<discard_objects_t<0>> {
 public:
  explicit discard_objects_t(objects_t&& objects) : objects(std::move(objects)) {}
  objects_t objects;
};
PLOVIK_ACT_TIMED_FOR_N(discard_objects_t)

}  // namespace plovik::battle::act
