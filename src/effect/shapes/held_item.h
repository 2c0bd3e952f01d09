// Held items: render items an effect keeps and advances itself instead of
// handing them to a manager (bounds quads, head quads), and the forms in
// which effects report their rectangles through CEffect::AddBounds.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "effect/base/effect.h"

class CBillboard;

// How an item's rectangle (CBillboard::GetBounds) is reported.
enum class bounds_form_t : uint8_t {
  whole,         // as it is
  shrunk,        // a fifth of its width and height taken off each side
  double_width,  // widened to twice its width about its centre
  double_height  // stretched to twice its height about its centre
};

// The rectangle in that form.
EffectBounds ShapeBounds(const EffectBounds& rect, bounds_form_t form);

// The quad that traces a spell's area: untextured, colour 0xFFFFFFFF, the
// whole texture rectangle, pass 5, at `position` with half-size `size`; never
// handed to a manager nor drawn. Null when it cannot be made.
CBillboard* MakeBoundsQuad(double lifetime, const float position[3], float size);
// The same quad with half-extents (width, height) and the pivot (x, y).
CBillboard* MakeBoundsQuad(double lifetime, const float position[3], float width, float height, float pivot_x,
                           float pivot_y);

// One owned held item, or none.
class held_item_t {
 public:
  held_item_t() = default;
  explicit held_item_t(CBillboard* item) : item_(item) {}
  ~held_item_t();
  held_item_t(const held_item_t&) = delete;
  held_item_t& operator=(const held_item_t&) = delete;
  held_item_t(held_item_t&& other) noexcept : item_(other.item_) { other.item_ = nullptr; }
  held_item_t& operator=(held_item_t&& other) noexcept;

  // Deletes the item held and keeps `item` instead.
  void reset(CBillboard* item = nullptr);
  // The item's elapsed time grows by the step, then its update runs; when
  // that returns false the item is deleted. False once no item is held. The
  // step is the one the owner's update got (the frame gives 0 while the
  // owner's time group is held).
  bool advance(double step);
  // Appends the item's rectangle in `form`, when there is an item (and, with
  // `started_only`, only once its elapsed time is at least 0).
  void add_bounds(std::vector<EffectBounds>& out, bounds_form_t form = bounds_form_t::whole,
                  bool started_only = false) const;

  CBillboard* get() const { return item_; }
  CBillboard* operator->() const { return item_; }
  explicit operator bool() const { return item_ != nullptr; }

 private:
  CBillboard* item_ = nullptr;
};

// A list of held items in the order they were made; an entry whose item has
// ended stays, empty, in its place.
class held_items_t {
 public:
  // Keeps `item` at the end (an empty entry for null).
  void push(CBillboard* item) { items_.emplace_back(item); }
  // Advances every item by the step.
  void advance(double step);
  // The list form: every live item's rectangle, in list order.
  void add_bounds(std::vector<EffectBounds>& out, bounds_form_t form = bounds_form_t::whole) const;
  // Whether any item is still held.
  bool any() const;
  size_t size() const { return items_.size(); }
  held_item_t& operator[](size_t i) { return items_[i]; }

 private:
  std::vector<held_item_t> items_;
};

// An effect shape (CEffect, CTickEmitter ...) that holds a bounds quad: the
// single form of CEffect::AddBounds reports the quad's rectangle in
// `bounds_form`, and the destructor deletes the quad.
template <class Base>
class CBoundsQuadHolder : public Base {
  static_assert(std::is_base_of_v<CEffect, Base>, "an effect shape");

 public:
  void AddBounds(std::vector<EffectBounds>& bounds) override { bounds_quad.add_bounds(bounds, bounds_form); }

  held_item_t bounds_quad;
  bounds_form_t bounds_form = bounds_form_t::whole;

 protected:
  using Base::Base;
};

using CBoundsQuadEffect = CBoundsQuadHolder<CEffect>;
