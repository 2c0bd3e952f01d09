/*
 * Turns the hides, discards and markers pending in a record into orders appended to `out`, and
 * empties the record as it goes. Both flush_visibility forms share flush_step, which appends
 * hides, then discards, then the blind marker, then the marker set; the end flush keeps that order
 * without a blind marker. What was last sent is kept in the record's shared marker state; without
 * one, a local state is used and forgotten on return.
 */
#include "battle/logic/orders/visibility_flush.h"

#include <memory>
#include <utility>

namespace plovik::battle::act {
namespace {

// The orders' target, one unit or a list, in the forms the flushes use.
struct aim_at_t {
  // `one` counts only while `list` is null. The list is borrowed, so it must outlive this object;
  // each form copies it, because every order takes its own.
  unit_id one = 0;
  const unit_ids_t* list = nullptr;

  toppable_t::form_t chained_form() const { return list ? chained(*list) : chained(one); }
  toppable_t::form_t synced_form() const { return list ? synced(*list, 0) : synced(one); }
  toppable_t::form_t plain_form() const { return list ? plain(*list) : plain(one); }
};

// Steps 4 to 6 of either flush: the marker set, when it must be sent.
void flush_markers(pending_visibility_t& record, marker_state_t& state, bool force, toppable_t::form_t form,
                   order_list_t& out) {
  // The test must run before the set is moved out, since it compares `marked` with what is shown.
  if (markers_due(record, state, force))
    out.push_back(std::make_shared<marker_t>(std::move(form), std::move(record.marked)));
  // Empties the set in either case: a moved-from container has no promised content, and a set that
  // was not due is dropped.
  record.marked.clear();
}

void flush_step(pending_visibility_t& record, const aim_at_t& aim, bool chain, int32_t blind, bool force,
                order_list_t& out) {
  marker_state_t none;
  marker_state_t& state = record.state ? *record.state : none;
  // Builds a fresh form on each call, because the orders take theirs by value.
  const auto form = [&] { return chain ? aim.chained_form() : aim.synced_form(); };
  if (!record.hides.empty()) {
    out.push_back(std::make_shared<hides_t>(form(), std::move(record.hides), chain));
    record.hides.clear();
  }
  if (!record.discards.empty()) {
    // Discards use the chained form here even when `chain` is false, unlike the hides before them.
    out.push_back(std::make_shared<discard_t>(aim.chained_form(), std::move(record.discards)));
    record.discards.clear();
  }
  // Going from 0 to 2 stores 2 and sends an order with false; 1 would send true. A return to 0 is
  // stored but sends nothing.
  if (blind != state.blind) {
    state.blind = blind;
    if (blind != 0) out.push_back(std::make_shared<marker_blind_t>(form(), blind == 1));
  }
  flush_markers(record, state, force, form(), out);
}

}  // namespace

// Reading the answer also clears `dirty`, so ask once per flush. An empty set forgets what was
// shown and is due only if `dirty` was already set, even under `force`. A non-empty set equal to
// the shown one is likewise not due unless forced or dirty.
bool markers_due(pending_visibility_t& record, marker_state_t& state, bool force) {
  if (record.marked.empty())
    state.shown.clear();
  else if (force || record.marked != state.shown)
    record.dirty = 1;
  const bool due = record.dirty != 0;
  record.dirty = 0;
  return due;
}

void flush_visibility(pending_visibility_t& record, unit_id target, bool chain, int32_t blind, bool force,
                      order_list_t& out) {
  flush_step(record, aim_at_t{target, nullptr}, chain, blind, force, out);
}

void flush_visibility(pending_visibility_t& record, const unit_ids_t& targets, bool chain, int32_t blind,
                      bool force, order_list_t& out) {
  flush_step(record, aim_at_t{0, &targets}, chain, blind, force, out);
}

void flush_visibility_end(pending_visibility_t& record, unit_id target, bool chain, order_list_t& out) {
  marker_state_t none;
  marker_state_t& state = record.state ? *record.state : none;
  const aim_at_t aim{target, nullptr};
  if (!record.hides.empty()) {
    // When chaining, the end flush gives hides the plain form, with neither flag, where flush_step
    // would chain them.
    out.push_back(std::make_shared<hides_t>(chain ? aim.plain_form() : aim.synced_form(),
                                            std::move(record.hides), chain));
    record.hides.clear();
  }
  if (!record.discards.empty()) {
    out.push_back(std::make_shared<discard_t>(chain ? aim.chained_form() : aim.synced_form(),
                                              std::move(record.discards)));
    record.discards.clear();
  }
  // The blind value is reset without an order, so a later flush with a non-zero value sends its
  // marker again.
  state.blind = 0;
  flush_markers(record, state, false, chain ? aim.chained_form() : aim.synced_form(), out);
}

}  // namespace plovik::battle::act
