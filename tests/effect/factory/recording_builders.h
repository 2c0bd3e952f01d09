// Test builders for the effect factory: every builder the id table names
// (or a chosen few) bound to a recorder of the arguments it receives, with
// the kinds the table's calls give it. The registry's bindings come back
// when the recorder ends.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_request.h"

namespace factory_test {

struct recorded_call_t {
  std::string builder;
  std::vector<effect_arg_t> args;
  EffectRequest request;  // a copy when an argument is the whole request
};

// The kinds that serve every call of `builder` in the table: the widest of
// each argument's kinds over its calls (int < float < double; a parameter
// word with an int stays int, with a float is float).
std::vector<effect_arg_kind_t> KindsOf(std::string_view builder);

class recording_builders_t {
 public:
  // Binds `name`; `make` gives the effect the builder returns (none: null).
  void bind(std::string_view name, std::function<CEffect*()> make = {});
  void bind_all();

  // The calls of `builder`, in order.
  std::vector<const recorded_call_t*> calls_of(std::string_view builder) const;
  // The one call of `builder`; fails the test when there is not exactly one.
  const recorded_call_t& only(std::string_view builder) const;
  std::vector<std::string> names() const;

  std::vector<recorded_call_t> calls;

 private:
  struct slot_t {
    recording_builders_t* owner;
    std::string name;
    std::function<CEffect*()> make;
  };
  static CEffect* record(const effect_args_t& args, void* context);

  effect_bindings_scope_t scope_;
  std::deque<slot_t> slots_;
};

}  // namespace factory_test
