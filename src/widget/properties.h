// The typed properties of the widget set. Every property is a readable part
// that holds the value and a writable part, templated on the widget class,
// whose setter stores the value and bumps one of the widget's three revision
// counters only when the value changed; the widget rebuilds at its next
// refresh only what that counter governs.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::widget {

// The revision counters shared by all property parts of one widget.
class base_t {
 public:
  virtual ~base_t() = default;

  uint32_t geometry_revision = 0;
  uint32_t content_revision = 0;
  uint32_t color_revision = 0;
};

struct rect_t {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const rect_t&, const rect_t&) = default;
};

// Horizontal and vertical alignment; each widget gives the values a meaning.
struct align_t {
  int32_t horizontal = 0;
  int32_t vertical = 0;
  friend bool operator==(const align_t&, const align_t&) = default;
};

struct range_t {
  double minimum = 0;
  double maximum = 1;
  friend bool operator==(const range_t&, const range_t&) = default;
};

// The side a gauge shrinks from or a gradient band lies on.
enum directional_t : int32_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

namespace detail {

inline bool same(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return a.x == b.x && a.y == b.y; }
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}

// Stores `value` and bumps `counter` when it differs from `slot`.
template <class T>
void assign(T& slot, const T& value, uint32_t& counter) {
  if (same(slot, value)) return;
  slot = value;
  ++counter;
}

}  // namespace detail

template <class T>
struct readable_position_t {
  T position{};
};
template <class T>
struct readable_scale_t {
  T scale{};
};
struct readable_rect_t {
  rect_t rect;
};
struct readable_align_t {
  align_t align;
};
struct readable_round_t {
  bool round = true;
};
struct readable_range_t {
  range_t range;
};
struct readable_value_t {
  double value = 0;
};
// Colour and the widget's own opacity; alpha alone for widgets without colour.
struct readable_color_t {
  uint32_t color = 0xFFFFFFFFu;
  double alpha = 1.0;
};
struct readable_alpha_t {
  double alpha = 1.0;
};
struct readable_dir_t {
  directional_t dir = kUp;
};

template <class W, class T>
class writable_position_t : public virtual base_t, public readable_position_t<T> {
 public:
  W& set_position(const T& value) {
    detail::assign(this->position, value, geometry_revision);
    return static_cast<W&>(*this);
  }
};

template <class W, class T>
class writable_scale_t : public virtual base_t, public readable_scale_t<T> {
 public:
  W& set_scale(const T& value) {
    detail::assign(this->scale, value, geometry_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_rect_t : public virtual base_t, public readable_rect_t {
 public:
  W& set_rect(const rect_t& value) {
    detail::assign(rect, value, geometry_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_align_t : public virtual base_t, public readable_align_t {
 public:
  W& set_align(const align_t& value) {
    detail::assign(align, value, content_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_round_t : public virtual base_t, public readable_round_t {
 public:
  W& set_round(bool value) {
    detail::assign(round, value, content_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_range_t : public virtual base_t, public readable_range_t {
 public:
  W& set_range(const range_t& value) {
    detail::assign(range, value, content_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_value_t : public virtual base_t, public readable_value_t {
 public:
  W& set_value(double v) {
    detail::assign(value, v, content_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_color_t : public virtual base_t, public readable_color_t {
 public:
  W& set_color(uint32_t value) {
    detail::assign(color, value, color_revision);
    return static_cast<W&>(*this);
  }
  W& set_alpha(double value) {
    detail::assign(alpha, value, color_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_alpha_t : public virtual base_t, public readable_alpha_t {
 public:
  W& set_alpha(double value) {
    detail::assign(alpha, value, color_revision);
    return static_cast<W&>(*this);
  }
};

// The direction is given at construction; a later change bumps the counter
// of the part of the widget that reads it.
template <class W>
class writable_dir_t : public virtual base_t, public readable_dir_t {
 public:
  W& set_dir(directional_t value) {
    detail::assign(dir, value, static_cast<W&>(*this).dir_revision());
    return static_cast<W&>(*this);
  }
};

}  // namespace plovik::widget
