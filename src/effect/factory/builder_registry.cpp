/*
 * Keeps the table of effect ids joined to the builder functions that serve them. Construction
 * gathers the rows and the builder names they use; bind then checks a function's parameter kinds
 * against the row calls that name it and stores it in a map. A change to the map only sets a flag,
 * and the next id look-up rebuilds the array that CreateEffect dispatches through. That array
 * points into the map's nodes, so code that erases or replaces entries must set the flag as well.
 */
#include "effect/factory/builder_registry.h"

#include <algorithm>

#include "effect/factory/library_bindings.h"

namespace {

// Checks one call's arguments against the kinds of the builder it names.
bool fits(const effect_row_t& row, const effect_call_t& call, std::span<const effect_arg_kind_t> kinds,
          std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "effect " + std::to_string(row.ids[0].first) + ": " + why;
    return false;
  };
  if (call.args.size() != kinds.size())
    return fail(std::to_string(call.args.size()) + " arguments for " + std::to_string(kinds.size()));
  for (size_t i = 0; i < kinds.size(); ++i) {
    const arg_expr_t& a = call.args[i];
    // A kValue argument differs by id, so all of the row's values must fit, even where the row
    // picks builders in id order and this one would see only some of them. EffectArgKind gives
    // kInt for kValue itself, so the values are asked instead.
    if (a.src == arg_src_t::kValue) {
      for (const arg_expr_t& v : row.values)
        if (!EffectArgFits(EffectArgKind(v), kinds[i]))
          return fail("value " + std::to_string(i) + " does not fit");
    } else if (!EffectArgFits(EffectArgKind(a), kinds[i])) {
      return fail("argument " + std::to_string(i) + " does not fit");
    }
  }
  return true;
}

struct registry_t {
  std::vector<const effect_row_t*> rows;
  std::vector<std::string_view> names;
  std::map<std::string, effect_binding_t, std::less<>> bound;
  std::array<resolved_id_t, kEffectIdCount + 1> ids{};

  registry_t() {
    for (std::span<const effect_row_t> part : {kEffectRowsLow, kEffectRowsMid, kEffectRowsHigh})
      for (const effect_row_t& row : part) rows.push_back(&row);
    for (const effect_row_t* row : rows) {
      for (int c = 0; c < row->call_count(); ++c) {
        if (row->calls[static_cast<size_t>(c)].builder.empty()) {
          names.insert(names.end(), row->order.begin(), row->order.end());
        } else {
          names.push_back(row->calls[static_cast<size_t>(c)].builder);
        }
      }
    }
    // bind looks names up by binary search, and several rows may name the same builder.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // This comes last because bind needs the sorted names. It is called on this object directly:
    // registry() is still constructing its static here, and BindEffectBuilder would enter it
    // again.
    for (const library_binding_t& b : LibraryBindings()) bind(b.name, b.kinds, b.fn, nullptr, nullptr);
  }

  // Bindings change in batches (start-up, tests): the ids are resolved
  // again on the first look-up after a change.
  bool dirty = true;
  const std::array<resolved_id_t, kEffectIdCount + 1>& resolved() {
    if (dirty) resolve();
    dirty = false;
    return ids;
  }

  bool bind(std::string_view name, std::span<const effect_arg_kind_t> kinds, effect_builder_fn fn,
            void* context, std::string* error);

  const effect_binding_t* binding_of(std::string_view name) const {
    auto it = bound.find(name);
    return it == bound.end() ? nullptr : &it->second;
  }

  void resolve() {
    for (const effect_row_t* row : rows) {
      // Settled over all spans first, because 106 may lie in a later span than the id being
      // filled, and the whole row then returns its effect.
      bool is_default = false;
      for (int s = 0; s < row->span_count(); ++s)
        is_default |= row->ids[static_cast<size_t>(s)].first <= kDefaultEffectId &&
                      kDefaultEffectId <= row->ids[static_cast<size_t>(s)].last;
      // The position runs on across spans: with spans 10-12 and 20-21, id 20 gets index 3. It is
      // stored in eight bits, so a row may cover at most 256 ids.
      int index = 0;
      for (int s = 0; s < row->span_count(); ++s) {
        const id_span_t span = row->ids[static_cast<size_t>(s)];
        for (int id = span.first; id <= span.last; ++id, ++index) {
          resolved_id_t& r = ids[static_cast<size_t>(id)];
          r = resolved_id_t{};
          r.row = row;
          r.index = static_cast<uint8_t>(index);
          r.call_count = static_cast<uint8_t>(row->call_count());
          r.returns = row->returns || is_default;
          r.live = true;
          for (int c = 0; c < r.call_count; ++c) {
            const effect_binding_t* b = binding_of(row->builder_of(c, index));
            r.calls[static_cast<size_t>(c)] = {&row->calls[static_cast<size_t>(c)], b};
            // One unbound builder is enough to send the id to the default row, so a row's calls
            // run together or not at all.
            if (!b) r.live = false;
          }
        }
      }
    }
  }
};

registry_t& registry() {
  static registry_t made;
  return made;
}

bool registry_t::bind(std::string_view name, std::span<const effect_arg_kind_t> kinds, effect_builder_fn fn,
                      void* context, std::string* error) {
  if (!fn || !std::binary_search(names.begin(), names.end(), name)) {
    if (error) *error = std::string(name) + ": no row runs it";
    return false;
  }
  // Every row is checked before the map is touched, so a refused call leaves an earlier binding of
  // the same name in place.
  for (const effect_row_t* row : rows) {
    for (int c = 0; c < row->call_count(); ++c) {
      const effect_call_t& call = row->calls[static_cast<size_t>(c)];
      const bool names_it = call.builder.empty()
                                ? std::find(row->order.begin(), row->order.end(), name) != row->order.end()
                                : call.builder == name;
      if (names_it && !fits(*row, call, kinds, error)) return false;
    }
  }
  bound[std::string(name)] = effect_binding_t{fn, context, {kinds.begin(), kinds.end()}};
  dirty = true;
  return true;
}

}  // namespace

bool BindEffectBuilder(std::string_view name, std::span<const effect_arg_kind_t> kinds, effect_builder_fn fn,
                       void* context, std::string* error) {
  registry_t& r = registry();
  return r.bind(name, kinds, fn, context, error);
}

void UnbindEffectBuilder(std::string_view name) {
  registry_t& r = registry();
  auto it = r.bound.find(name);
  if (it == r.bound.end()) return;
  // Resolved ids may still point at the erased node; the flag below makes the next look-up replace
  // those pointers.
  r.bound.erase(it);
  r.dirty = true;
}

bool EffectBuilderBound(std::string_view name) { return registry().binding_of(name) != nullptr; }

std::span<const std::string_view> EffectBuilderNames() { return registry().names; }

std::span<const effect_row_t* const> EffectRows() { return registry().rows; }

// An id in range that no row covers still gives an entry, with a null row and live false, so a
// non-null result alone does not mean the id can run.
const resolved_id_t* ResolvedEffectId(int32_t id) {
  if (id < 1 || id > kEffectIdCount) return nullptr;
  return &registry().resolved()[static_cast<size_t>(id)];
}

const resolved_id_t* EffectDispatchOf(int32_t id) {
  const auto& ids = registry().resolved();
  // The range test must come before the array access. Id 700, or an id in range that is not live,
  // falls through to entry 106.
  const bool own = id >= 1 && id <= kEffectIdCount && ids[static_cast<size_t>(id)].live;
  const resolved_id_t& chosen = ids[static_cast<size_t>(own ? id : kDefaultEffectId)];
  return chosen.live ? &chosen : nullptr;
}

bool EffectIdLive(int32_t id) {
  const resolved_id_t* r = ResolvedEffectId(id);
  return r && r->live;
}

effect_bindings_scope_t::effect_bindings_scope_t() : saved_(registry().bound) {}

effect_bindings_scope_t::~effect_bindings_scope_t() {
  registry_t& r = registry();
  r.bound = std::move(saved_);
  r.dirty = true;
}
