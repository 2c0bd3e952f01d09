// Orders and suborders that keep unit markers, footers, condition icons and
// auras in step with the rules.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/logic/orders/actor_orders.h"

namespace plovik::battle::act {

using unit_set_t = std::set<unit_id>;

// The order owns its unit set: it is taken by value and moved in, so later changes to the caller's
// set do not reach it. A std::set holds each unit once and in sorted order, so insertion order
// leaves no trace.
class marker_t : public toppable_kind_t<marker_t> {
 public:
  marker_t(form_t form, unit_set_t units) : toppable_kind_t(std::move(form)), units(std::move(units)) {}
  unit_set_t units;
};

class marker_so : public suborder_kind_t<marker_so> {
 public:
  // The bool is stored as exactly 0 or 1, which is also how a dump shows it.
  marker_so(unit_set_t units, bool flag) : units(std::move(units)), flag(flag ? 1 : 0) {}
  unit_set_t units;
  uint8_t flag;  // at timing point 3 instead of 4
};

class marker_blind_t : public toppable_kind_t<marker_blind_t> {
 public:
  marker_blind_t(form_t form, bool flag) : toppable_kind_t(std::move(form)), flag(flag ? 1 : 0) {}
  uint8_t flag;
};

class marker_blind_so : public suborder_kind_t<marker_blind_so> {
 public:
  explicit marker_blind_so(bool flag) : flag(flag ? 1 : 0) {}
  uint8_t flag;
};

class upd_marker_t : public toppable_kind_t<upd_marker_t> {
 public:
  upd_marker_t(form_t form, int32_t mask) : toppable_kind_t(std::move(form)), mask(mask) {}
  // Starts at 1 and is not a constructor argument; another value has to be written to the field
  // after construction.
  uint8_t apply = 1;
  int32_t mask;  // the marker visibility to request
};

class update_marker_t : public suborder_kind_t<update_marker_t> {
 public:
  explicit update_marker_t(int32_t mask) : mask(mask) {}
  uint8_t apply = 1;
  int32_t mask;
};

class reset_marker_t : public suborder_kind_t<reset_marker_t> {
 public:
  reset_marker_t(int32_t mask, unit_set_t units) : mask(mask), units(std::move(units)) {}
  uint8_t apply = 1;
  int32_t mask;
  unit_set_t units;
};

class hide_marker_t : public suborder_kind_t<hide_marker_t> {
 public:
  hide_marker_t(unit_id unit, std::weak_ptr<void> object) : unit(unit), object(std::move(object)) {}
  unit_id unit;
  // A weak handle does not keep the object alive, so it has to be locked and checked before use.
  std::weak_ptr<void> object;
};

// Has no apply field, unlike update_marker_t: the request is the mask alone.
class update_detect_so : public suborder_kind_t<update_detect_so> {
 public:
  explicit update_detect_so(int32_t mask) : mask(mask) {}
  int32_t mask;
};

// The unit comes from has_target_t. Keep that base second: the dump casts an untyped order pointer
// back to this class, which needs the order base at the start of the object.
class footer_t : public toppable_kind_t<footer_t>, public has_target_t {
 public:
  footer_t(form_t form, unit_id unit, text_t text)
      : toppable_kind_t(std::move(form)), has_target_t{unit}, text(std::move(text)) {}
  text_t text;
};

class footer_so : public suborder_kind_t<footer_so> {
 public:
  footer_so(unit_id unit, text_t text) : unit(unit), text(std::move(text)) {}
  unit_id unit;
  text_t text;
};

// Aura requests: the aura kind and its strength.
using aura_requests_t = std::vector<std::pair<int32_t, float>>;

// Auras here are pairs of kind and strength, while actor_condition_so carries a plain id list
// without strengths; the two lists are not interchangeable.
class actor_condition_t : public toppable_kind_t<actor_condition_t>, public has_target_t {
 public:
  actor_condition_t(form_t form, unit_id unit, id_list_t conditions, aura_requests_t auras)
      : toppable_kind_t(std::move(form)),
        has_target_t{unit},
        conditions(std::move(conditions)),
        auras(std::move(auras)) {}
  id_list_t conditions;
  aura_requests_t auras;
};

class actor_condition_so : public suborder_kind_t<actor_condition_so> {
 public:
  // Initialisers follow the declaration order of the fields, flag before the lists; keep both in
  // step when adding a field.
  actor_condition_so(unit_id unit, id_list_t conditions, id_list_t auras, bool flag)
      : unit(unit), flag(flag ? 1 : 0), conditions(std::move(conditions)), auras(std::move(auras)) {}
  unit_id unit;
  uint8_t flag;  // at timing point 6 instead of 4
  id_list_t conditions;
  id_list_t auras;
};

struct aura_t {
  // A default-made aura has kind 0 and strength 0.
  int32_t kind = 0;
  float strength = 0.0f;
};

class change_aura_t : public toppable_kind_t<change_aura_t>, public has_target_t {
 public:
  // The aura is copied, so the caller's may change or go away afterwards.
  change_aura_t(form_t form, unit_id unit, const aura_t& aura, bool on)
      : toppable_kind_t(std::move(form)), has_target_t{unit}, aura(aura), on(on ? 1 : 0) {}
  aura_t aura;
  uint8_t on;
};

class change_aura_so : public suborder_kind_t<change_aura_so> {
 public:
  change_aura_so(unit_id unit, const aura_t& aura, bool on) : unit(unit), aura(aura), on(on ? 1 : 0) {}
  unit_id unit;
  aura_t aura;
  uint8_t on;
};

}  // namespace plovik::battle::act
