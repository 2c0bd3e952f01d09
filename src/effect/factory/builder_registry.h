// Effect builders bound by name to the rows of the id table. A builder is
// bound with the kinds of the parameters it takes, checked once against
// every row call that names it; an id is live when every builder it runs is
// bound, and a request for an id that is not live takes the default row.
// Binding resolves each id to its row and bound builders at once, so that
// the factory's dispatch is an array look-up.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effect/factory/effect_args.h"
#include "effect/factory/effect_row.h"

class CEffect;

// A builder: the evaluated arguments and the binder's context → the effect
// it made, or null. For ids without the returns mark the factory does not
// pass the effect on (and deletes one the builder left unregistered).
using effect_builder_fn = CEffect* (*)(const effect_args_t& args, void* context);

struct effect_binding_t {
  effect_builder_fn fn = nullptr;
  void* context = nullptr;
  std::vector<effect_arg_kind_t> kinds;
};

struct resolved_call_t {
  const effect_call_t* call = nullptr;
  const effect_binding_t* binding = nullptr;
};

// One id resolved: its row, its position in the row (for builders and
// values in id order), its calls with their bindings.
struct resolved_id_t {
  const effect_row_t* row = nullptr;
  uint8_t index = 0;
  uint8_t call_count = 0;
  bool live = false;
  // The row's returns mark; the default row hands its effect on too.
  bool returns = false;
  std::array<resolved_call_t, kMaxRowCalls> calls{};
};

// Binds `name` (a builder the table names) to `fn`. False, with the reason
// in `error` and nothing bound, when the table does not name it or one of
// its calls gives arguments that the kinds do not take.
bool BindEffectBuilder(std::string_view name, std::span<const effect_arg_kind_t> kinds, effect_builder_fn fn,
                       void* context = nullptr, std::string* error = nullptr);
inline bool BindEffectBuilder(std::string_view name, std::initializer_list<effect_arg_kind_t> kinds,
                              effect_builder_fn fn, void* context = nullptr, std::string* error = nullptr) {
  return BindEffectBuilder(name, std::span<const effect_arg_kind_t>(kinds.begin(), kinds.size()), fn, context,
                           error);
}
void UnbindEffectBuilder(std::string_view name);
bool EffectBuilderBound(std::string_view name);

// Every builder name the table uses, sorted.
std::span<const std::string_view> EffectBuilderNames();
// Every row of the table.
std::span<const effect_row_t* const> EffectRows();

// The resolved id, or null outside 1..695.
const resolved_id_t* ResolvedEffectId(int32_t id);
// What a request for `id` runs: its own row when live, else the default row
// when live, else null.
const resolved_id_t* EffectDispatchOf(int32_t id);
// Whether `id` runs its own row.
bool EffectIdLive(int32_t id);

// Restores the bindings of its construction when it ends (tests bind their
// own builders inside one).
class effect_bindings_scope_t {
 public:
  effect_bindings_scope_t();
  ~effect_bindings_scope_t();
  effect_bindings_scope_t(const effect_bindings_scope_t&) = delete;
  effect_bindings_scope_t& operator=(const effect_bindings_scope_t&) = delete;

 private:
  std::map<std::string, effect_binding_t, std::less<>> saved_;
};
