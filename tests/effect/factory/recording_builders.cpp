/*
 * Turns a bound builder name into a slot that the static recorder receives as its context, so one
 * function can serve every builder. Binding first works out the argument kinds from the id table's
 * rows, then registers them; each later call is appended to the owner's list before the slot's
 * make function supplies the result. The queries read that list back, in call order.
 */
#include "recording_builders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace recording_builders {

using k = effect_arg_kind_t;

// Kinds that fit neither way round, with no word among them, leave the first in place, and it is
// for the binding to refuse them.
k widest(k a, k b) {
  if (EffectArgFits(a, b)) return b;
  if (EffectArgFits(b, a)) return a;
  // A word beside an int or a float: the int's or float's reading.
  return a == k::kWord ? b : a;
}

}  // namespace recording_builders

namespace factory_test {

std::vector<effect_arg_kind_t> KindsOf(std::string_view builder) {
  std::vector<effect_arg_kind_t> kinds;
  bool first = true;
  for (const effect_row_t* row : EffectRows()) {
    for (int c = 0; c < row->call_count(); ++c) {
      const effect_call_t& call = row->calls[static_cast<size_t>(c)];
      // A call with no builder of its own takes one from the row's order list, so a match anywhere
      // in that list counts.
      const bool names_it = call.builder.empty()
                                ? std::find(row->order.begin(), row->order.end(), builder) != row->order.end()
                                : call.builder == builder;
      if (!names_it) continue;
      for (size_t i = 0; i < call.args.size(); ++i) {
        const arg_expr_t& a = call.args[i];
        std::vector<effect_arg_kind_t> given;
        // A value argument differs by id, so the kinds of all the row's values are merged.
        if (a.src == arg_src_t::kValue) {
          for (const arg_expr_t& v : row->values) given.push_back(EffectArgKind(v));
        } else {
          given.push_back(EffectArgKind(a));
        }
        for (effect_arg_kind_t g : given) {
          // The first matching call fixes the argument count; later calls can widen a kind but add
          // no argument.
          if (first && kinds.size() <= i) {
            kinds.push_back(g);
          } else if (i < kinds.size()) {
            kinds[i] = recording_builders::widest(kinds[i], g);
          }
        }
      }
      first = false;
    }
  }
  return kinds;
}

void recording_builders_t::bind(std::string_view name, std::function<CEffect*()> make) {
  // The registry is given the slot's address, which stays good because a deque does not move its
  // elements on push_back.
  slots_.push_back({this, std::string(name), std::move(make)});
  const std::vector<effect_arg_kind_t> kinds = KindsOf(name);
  std::string error;
  ASSERT_TRUE(
      BindEffectBuilder(name, std::span<const effect_arg_kind_t>(kinds), record, &slots_.back(), &error))
      << error;
}

void recording_builders_t::bind_all() {
  for (std::string_view name : EffectBuilderNames()) bind(name);
}

CEffect* recording_builders_t::record(const effect_args_t& args, void* context) {
  auto* slot = static_cast<slot_t*>(context);
  recorded_call_t call;
  call.builder = slot->name;
  for (int i = 0; i < args.count; ++i) {
    call.args.push_back(args[i]);
    if (args[i].kind == effect_arg_kind_t::kRequest) call.request = args[i].whole();
  }
  // Recorded before make runs, so a builder called from inside make is listed after this one.
  slot->owner->calls.push_back(std::move(call));
  return slot->make ? slot->make() : nullptr;
}

// The pointers lead into the calls vector, and a further recorded call may move its elements: use
// them before the next effect is built.
std::vector<const recorded_call_t*> recording_builders_t::calls_of(std::string_view builder) const {
  std::vector<const recorded_call_t*> found;
  for (const recorded_call_t& c : calls)
    if (c.builder == builder) found.push_back(&c);
  return found;
}

// An EXPECT does not stop the test, so a wrong count still has to return something: an empty
// static call that outlives the reference.
const recorded_call_t& recording_builders_t::only(std::string_view builder) const {
  static const recorded_call_t none;
  const std::vector<const recorded_call_t*> found = calls_of(builder);
  EXPECT_EQ(found.size(), 1u) << builder;
  return found.size() == 1 ? *found[0] : none;
}

std::vector<std::string> recording_builders_t::names() const {
  std::vector<std::string> made;
  for (const recorded_call_t& c : calls) made.push_back(c.builder);
  return made;
}

}  // namespace factory_test
