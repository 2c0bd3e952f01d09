/*
 * Keeps quads that their effect steps by itself and reports their rectangles. held_item_t owns one
 * CBillboard and deletes it as soon as its update returns false; held_items_t passes each call on
 * to its entries in order.
 */
#include "effect/shapes/held_item.h"

#include <new>

#include "effect/render/billboard.h"

// For left 0 and right 10, shrunk gives 2 to 8 and double_width gives -5 to 15.
EffectBounds ShapeBounds(const EffectBounds& r, bounds_form_t form) {
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  switch (form) {
    case bounds_form_t::shrunk:
      return {r.left + 0.2f * w, r.top + 0.2f * h, r.right - 0.2f * w, r.bottom - 0.2f * h};
    case bounds_form_t::double_width:
      return {r.left - 0.5f * w, r.top, r.right + 0.5f * w, r.bottom};
    case bounds_form_t::double_height:
      return {r.left, r.top - 0.5f * h, r.right, r.bottom + 0.5f * h};
    case bounds_form_t::whole:
      break;
  }
  return r;
}

CBillboard* MakeBoundsQuad(double lifetime, const float position[3], float size) {
  return MakeBoundsQuad(lifetime, position, size, size, 0.0f, 0.0f);
}

CBillboard* MakeBoundsQuad(double lifetime, const float position[3], float width, float height, float pivot_x,
                           float pivot_y) {
  BillboardParams params;
  const float half[2] = {width, height};
  InitBillboardParams(params, position, half, 0xFFFFFFFFu, 0.0f);
  params.pivot[0] = pivot_x;
  params.pivot[1] = pivot_y;
  return new (std::nothrow) CBillboard(lifetime, params, 5);
}

// Defined here, where CBillboard is a complete type, so that delete runs its destructor.
held_item_t::~held_item_t() { delete item_; }

held_item_t& held_item_t::operator=(held_item_t&& other) noexcept {
  if (this != &other) {
    // The old item is deleted first, then the source is emptied so that two holders never delete
    // the same quad.
    reset(other.item_);
    other.item_ = nullptr;
  }
  return *this;
}

void held_item_t::reset(CBillboard* item) {
  // Without this test, resetting to the item already held would delete it and keep a dangling
  // pointer.
  if (item_ == item) return;
  delete item_;
  item_ = item;
}

bool held_item_t::advance(double step) {
  if (!item_) return false;
  // Elapsed time moves first, so Update sees the time at the end of the step.
  item_->elapsed += step;
  if (!item_->Update(step)) reset();
  return item_ != nullptr;
}

void held_item_t::add_bounds(std::vector<EffectBounds>& out, bounds_form_t form, bool started_only) const {
  if (!item_ || (started_only && item_->elapsed < 0)) return;
  out.push_back(ShapeBounds(item_->GetBounds(), form));
}

void held_items_t::advance(double step) {
  // Ended entries stay in the list and do nothing here, so indices remain valid.
  for (held_item_t& item : items_) item.advance(step);
}

void held_items_t::add_bounds(std::vector<EffectBounds>& out, bounds_form_t form) const {
  for (const held_item_t& item : items_) item.add_bounds(out, form);
}

bool held_items_t::any() const {
  for (const held_item_t& item : items_)
    if (item) return true;
  return false;
}
