/*
 * Turns a numbered request into effects by running the builders of its row. CreateEffect picks the
 * resolved id, bounds a copy of the request, then for each call and repeat evaluates the argument
 * expressions and passes them to the bound function. EffectArgKind tells the registry in advance
 * which kind each expression will produce, so it has to agree with evaluate. Effects that are
 * neither returned nor registered are deleted on the spot.
 */
#include "effect/factory/effect_factory.h"

#include <bit>
#include <cmath>

#include "effect/base/effect.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_bounds.h"

namespace {

using k = effect_arg_kind_t;

effect_arg_t float_arg(float value) {
  effect_arg_t a;
  a.kind = k::kFloat;
  a.f = value;
  return a;
}

effect_arg_t int_arg(int32_t value) {
  effect_arg_t a;
  a.kind = k::kInt;
  a.i = value;
  return a;
}

effect_arg_t word_arg(k kind, uint32_t value) {
  effect_arg_t a;
  a.kind = kind;
  a.u = value;
  return a;
}

effect_arg_t vec_arg(float x, float y, float z) {
  effect_arg_t a;
  a.kind = k::kVec3;
  a.v[0] = x;
  a.v[1] = y;
  a.v[2] = z;
  return a;
}

effect_arg_t evaluate(const arg_expr_t& e, const EffectRequest& r, const effect_row_t& row, int index,
                      int repeat) {
  const float size = r.size;
  switch (e.src) {
    case arg_src_t::kPosition:
      return vec_arg(r.position[0], r.position[1], r.position[2]);
    case arg_src_t::kPosition2:
      return vec_arg(r.second_position[0], r.second_position[1], r.second_position[2]);
    case arg_src_t::kFacing:
      return float_arg(r.facing[0]);
    case arg_src_t::kFacingY:
      return float_arg(r.facing[1]);
    case arg_src_t::kFacingZ:
      return float_arg(r.facing[2]);
    case arg_src_t::kFacingVector:
      // Facing 0 points along +z, and a quarter turn (π/2) along +x.
      return vec_arg(std::sin(r.facing[0]), 0.0f, std::cos(r.facing[0]));
    case arg_src_t::kSinFacing:
      return float_arg(std::sin(r.facing[0]));
    case arg_src_t::kCosFacing:
      return float_arg(std::cos(r.facing[0]));
    case arg_src_t::kSize:
      return float_arg(size);
    case arg_src_t::kSizeTimes:
      // The bound holds for the size, not for the product: size 1000 with k 2 gives 2000.
      return float_arg(size * e.k * e.k2);
    case arg_src_t::kSizeOver:
      return float_arg(size / e.k);
    case arg_src_t::kSizePlus:
      return float_arg(size + e.k);
    case arg_src_t::kSizeOr:
      return float_arg(size == 0.0f ? e.k : size);
    case arg_src_t::kParam1:
      return int_arg(r.parameter1);
    case arg_src_t::kParam2:
      // Passed as raw bits, because only the builder knows whether it wants a float or an int32.
      return word_arg(k::kWord, r.parameter2.bits);
    case arg_src_t::kParam3:
      return word_arg(k::kWord, r.parameter3.bits);
    case arg_src_t::kIntParam2:
      return int_arg(r.parameter2.truncated());
    case arg_src_t::kIntParam3:
      return int_arg(r.parameter3.truncated());
    case arg_src_t::kIntFacing:
      return int_arg(BoundEffectInt(r.facing[0], effect_bound_t::kIndex));
    // The raw float against 0: ±0 is unset, anything else (NaN too) set.
    case arg_src_t::kParam2Set:
      return int_arg(std::bit_cast<float>(r.parameter2.bits) != 0.0f ? 1 : 0);
    case arg_src_t::kParam3Set:
      return int_arg(std::bit_cast<float>(r.parameter3.bits) != 0.0f ? 1 : 0);
    case arg_src_t::kRequestAngle:
      return float_arg(RequestAngle(r));
    case arg_src_t::kWholeRequest: {
      effect_arg_t a;
      a.kind = k::kRequest;
      // Points at CreateEffect's local bounded copy, so a builder must not keep the pointer after
      // it returns.
      a.request = &r;
      return a;
    }
    case arg_src_t::kRepeatDelay: {
      effect_arg_t a;
      a.kind = k::kDouble;
      // The first run gets 0 and the third (repeat 2) gets 0.2 seconds.
      a.d = repeat * 0.1;
      return a;
    }
    case arg_src_t::kValue:
      // The row needs a value for each of its ids, and a value must not itself be kValue, or this
      // call would repeat without end.
      return evaluate(row.values[static_cast<size_t>(index)], r, row, index, repeat);
    case arg_src_t::kInteger:
      return int_arg(static_cast<int32_t>(e.word));
    case arg_src_t::kReal:
      return float_arg(e.k);
    case arg_src_t::kColour:
      return word_arg(k::kColour, e.word);
    case arg_src_t::kText: {
      effect_arg_t a;
      a.kind = k::kString;
      a.text = e.text;
      return a;
    }
  }
  return effect_arg_t{};
}

}  // namespace

// Must name the kind that evaluate produces for the same source: binding is checked against this
// answer, while the builder reads the union that evaluate filled. A source missing from the cases
// counts as a float, as the facing, size and real ones do.
effect_arg_kind_t EffectArgKind(const arg_expr_t& e) {
  switch (e.src) {
    case arg_src_t::kPosition:
    case arg_src_t::kPosition2:
    case arg_src_t::kFacingVector:
      return k::kVec3;
    case arg_src_t::kParam1:
    case arg_src_t::kIntParam2:
    case arg_src_t::kIntParam3:
    case arg_src_t::kIntFacing:
    case arg_src_t::kParam2Set:
    case arg_src_t::kParam3Set:
    case arg_src_t::kInteger:
    case arg_src_t::kValue:  // the row's values give their own kinds
      return k::kInt;
    case arg_src_t::kParam2:
    case arg_src_t::kParam3:
      return k::kWord;
    case arg_src_t::kWholeRequest:
      return k::kRequest;
    case arg_src_t::kRepeatDelay:
      return k::kDouble;
    case arg_src_t::kColour:
      return k::kColour;
    case arg_src_t::kText:
      return k::kString;
    default:
      return k::kFloat;
  }
}

CEffect* CreateEffect(const EffectRequest& request) {
  // The raw id is enough here, since the look-up checks the range itself. Null means that the
  // default row is not live either.
  const resolved_id_t* id = EffectDispatchOf(request.effect_id);
  if (!id) return nullptr;
  const EffectRequest bounded = BoundEffectRequest(request);
  const effect_row_t& row = *id->row;
  const bool returns = id->returns;
  CEffect* result = nullptr;
  effect_args_t args;
  for (int c = 0; c < id->call_count; ++c) {
    const resolved_call_t& call = id->calls[static_cast<size_t>(c)];
    for (int repeat = 0; repeat < call.call->repeat; ++repeat) {
      // Arguments are evaluated again for each repeat because kRepeatDelay changes with it. The
      // list has room for kMaxEffectArgs, so a table call may not have more. Items past count can
      // be left from an earlier call.
      args.count = static_cast<int>(call.call->args.size());
      for (int a = 0; a < args.count; ++a)
        args.items[static_cast<size_t>(a)] =
            evaluate(call.call->args[static_cast<size_t>(a)], bounded, row, id->index, repeat);
      // The binding needs no null check: dispatch yields only live ids, whose builders are all
      // bound.
      CEffect* made = call.binding->fn(args, call.binding->context);
      // The first non-null effect becomes the result; a null leaves the place open for the next
      // call. If three calls make A, B and C in a returning row, A is returned, and B and C stay
      // only if they are registered.
      if (returns && !result) {
        result = made;
      } else if (made && !made->registered()) {
        // Nobody would ever reach it.
        delete made;
      }
    }
  }
  return result;
}

CEffect* CreateEffectAt(int32_t id, const float position[3]) {
  EffectRequest request;
  request.effect_id = id;
  for (int i = 0; i < 3; ++i) request.position[i] = position[i];
  return CreateEffect(request);
}

void DropEffectResult(CEffect* effect) {
  // Null is accepted, so the result of CreateEffect can be passed straight in.
  if (effect && (!effect->registered() || effect->endless)) delete effect;
}
