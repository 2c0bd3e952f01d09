// The item notation of the effect catalogue as one chain:
//
//   a_billboard(0.5, params, 5).texture("circle_01").envelope(0, 0.7)
//       .size_to(EaseSqrt, [&] { return s * (1 + RandomFraction()); })
//       .delay(d).depth(false);
//
// The first link builds the item and hands it to the manager of its pass;
// each later link is one statement of the item's set-up, applied in the order
// written. An item that could not be made or handed over (out of memory, a
// pass without a manager) is refused: every later statement is skipped. An
// argument may be given as a value or as a callable that computes it; a
// callable is called only when the item exists, once, when its statement
// runs, so that the random draws of a set-up happen in statement order and a
// refused item takes none. Give each random value its own statement's
// callable.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "effect/render/billboard.h"
#include "effect/render/primitive.h"
#include "effect/render/sprite_sheet.h"
#include "effect/render/state_scopes.h"
#include "effect/render/vertex_mgr.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "platform/d3dx9/d3dx9math.h"

// The value of a statement argument: the argument itself, or what it returns
// when it is a callable.
template <class T, class Arg>
T ItemArgument(Arg&& arg) {
  if constexpr (std::is_invocable_v<Arg&>)
    return static_cast<T>(arg());
  else
    return static_cast<T>(std::forward<Arg>(arg));
}

// K with its alpha byte halved.
constexpr uint32_t HalfAlpha(uint32_t argb) { return ((argb >> 1) & 0x7F000000u) | (argb & 0x00FFFFFFu); }

// The RGB of `argb` with the alpha byte `alpha`.
constexpr uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (alpha & 0xFFu) << 24 | (argb & 0x00FFFFFFu); }

// A parameter record at `position` with half-extents (width, height), the
// colour, pivot (0, 0), rotation 0 and the whole image.
BillboardParams ItemParams(const D3DXVECTOR3& position, float width, float height, uint32_t colour);

// Drops one reference of a texture.
void ReleaseEffectTexture(D3DTexture* texture);

// The peak opacity of a twinkle with alpha byte `alpha`: one fresh word w,
// ⌊(w mod 127 + 128) × alpha / 255⌋ / 255.
float TwinklePeak(uint32_t alpha);

template <class Item = CBillboard>
class item_builder_t {
  static_assert(std::is_base_of_v<CBillboard, Item>, "a render item");

 public:
  // Hands `item` (null when it could not be made) to the manager of its pass.
  explicit item_builder_t(Item* item) : item_(static_cast<Item*>(AddBillboardToManager(item))) {}

  // A held item: its creator keeps and advances it, no manager takes it.
  static item_builder_t held(Item* item) { return item_builder_t(item, held_tag_t{}); }

  // The item, held by its manager (or, made held, by its creator); null when
  // it was refused.
  Item* item() const { return item_; }
  explicit operator bool() const { return item_ != nullptr; }

  // Binds the named effect texture (none when it cannot be loaded).
  item_builder_t& texture(const char* name) {
    if (item_) {
      if (item_->texture) {
        ReleaseEffectTexture(item_->texture);
        item_->texture = nullptr;
      }
      LoadEffectTexture(&item_->texture, name);
    }
    return *this;
  }
  // Opacity rises over the first fraction a of the life, holds until b and
  // falls to 0 at the end (TweenEnvelope, EaseLinear).
  template <class A, class B>
  item_builder_t& envelope(A&& a, B&& b) {
    if (item_) {
      item_->opacity_channel.set(TweenEnvelope, EaseLinear);
      item_->opacity_channel.a[0] = ItemArgument<float>(std::forward<A>(a));
      item_->opacity_channel.b[0] = ItemArgument<float>(std::forward<B>(b));
    }
    return *this;
  }
  // Opacity goes from the start opacity towards TwinklePeak(alpha) and back
  // ten times over the life (TweenFloat, EaseAbsSin10); draws one word.
  template <class A>
  item_builder_t& twinkle(A&& alpha) {
    if (item_) {
      item_->opacity_channel.set(TweenFloat, EaseAbsSin10);
      item_->opacity_channel.a[0] = TwinklePeak(ItemArgument<uint32_t>(std::forward<A>(alpha)));
    }
    return *this;
  }
  // Opacity blinks at random at the start opacity for the whole life
  // (TweenEnvelope 0..1 with EaseFlicker).
  item_builder_t& blink() {
    if (item_) {
      item_->opacity_channel.set(TweenEnvelope, EaseFlicker);
      item_->opacity_channel.a[0] = 0.0f;
      item_->opacity_channel.b[0] = 1.0f;
    }
    return *this;
  }
  // Half-extents from the record's to (s, s).
  template <class S>
  item_builder_t& size_to(EaseFunc ease, S&& s) {
    if (item_) {
      const float v = ItemArgument<float>(std::forward<S>(s));
      set2(item_->size_channel, TweenVec2, ease, v, v);
    }
    return *this;
  }
  // Half-extents from the record's to (s, s), reached at the fraction
  // `fraction` of the life and held (TweenVec2Fraction).
  template <class S>
  item_builder_t& grow_to(EaseFunc ease, S&& s, float fraction) {
    if (item_) {
      const float v = ItemArgument<float>(std::forward<S>(s));
      set2(item_->size_channel, TweenVec2Fraction, ease, v, v);
      item_->size_channel.b[0] = fraction;
    }
    return *this;
  }
  // Half-extents from the record's to (w, h); w is evaluated before h.
  template <class W, class H>
  item_builder_t& size_to(EaseFunc ease, W&& w, H&& h) {
    if (item_) {
      const float x = ItemArgument<float>(std::forward<W>(w));
      set2(item_->size_channel, TweenVec2, ease, x, ItemArgument<float>(std::forward<H>(h)));
    }
    return *this;
  }
  // Pivot from the record's to (x, y).
  template <class X, class Y>
  item_builder_t& pivot_to(EaseFunc ease, X&& x, Y&& y) {
    if (item_) {
      const float px = ItemArgument<float>(std::forward<X>(x));
      set2(item_->pivot_channel, TweenVec2, ease, px, ItemArgument<float>(std::forward<Y>(y)));
    }
    return *this;
  }
  // Position from the record's to p (TweenVec3).
  template <class P>
  item_builder_t& move_to(EaseFunc ease, P&& p) {
    if (item_) set3(item_->position_channel.a, ItemArgument<D3DXVECTOR3>(std::forward<P>(p)), TweenVec3, ease);
    return *this;
  }
  // position + v e(t) + g e(t)² / 2 (AccelerateVec3); v before g.
  template <class V, class G>
  item_builder_t& fly(EaseFunc ease, V&& velocity, G&& acceleration) {
    if (item_) {
      set3(item_->position_channel.a, ItemArgument<D3DXVECTOR3>(std::forward<V>(velocity)), AccelerateVec3,
           ease);
      const D3DXVECTOR3 g = ItemArgument<D3DXVECTOR3>(std::forward<G>(acceleration));
      item_->position_channel.b[0] = g.x;
      item_->position_channel.b[1] = g.y;
      item_->position_channel.b[2] = g.z;
    }
    return *this;
  }
  // position + v e(t) (DriftVec3).
  template <class V>
  item_builder_t& drift(EaseFunc ease, V&& velocity) {
    if (item_) set3(item_->position_channel.a, ItemArgument<D3DXVECTOR3>(std::forward<V>(velocity)), DriftVec3,
                    ease);
    return *this;
  }
  // Colour from the record's to the four channels of the ARGB k, alpha
  // included (TweenVec4).
  template <class K>
  item_builder_t& colour_to(EaseFunc ease, K&& argb) {
    if (item_) {
      item_->colour_channel.set(TweenVec4, ease);
      UnpackColor(ItemArgument<uint32_t>(std::forward<K>(argb)), item_->colour_channel.a);
    }
    return *this;
  }
  // Rotation from the record's to r (TweenFloat).
  template <class R>
  item_builder_t& rotate_to(EaseFunc ease, R&& r) {
    if (item_) {
      item_->rotation_channel.set(TweenFloat, ease);
      item_->rotation_channel.a[0] = ItemArgument<float>(std::forward<R>(r));
    }
    return *this;
  }
  // Start delay: elapsed begins at −d.
  template <class D>
  item_builder_t& delay(D&& d) {
    if (item_) item_->elapsed = -ItemArgument<double>(std::forward<D>(d));
    return *this;
  }
  item_builder_t& depth(bool on) {
    if (item_) item_->depth_test = on ? 1 : 0;
    return *this;
  }
  // The alpha byte of the current colour (what is drawn until a channel
  // rewrites it).
  template <class A>
  item_builder_t& current_alpha(A&& alpha) {
    if (item_)
      item_->current.colour =
          (item_->current.colour & 0x00FFFFFFu) | (ItemArgument<uint32_t>(std::forward<A>(alpha)) & 0xFFu) << 24;
    return *this;
  }
  item_builder_t& masks(uint32_t time_mask, uint32_t draw_mask) {
    if (item_) {
      item_->time_mask = time_mask;
      item_->draw_mask = draw_mask;
    }
    return *this;
  }
  // Channels that go on after the lifetime (kOvertime* bits).
  item_builder_t& overtime(uint32_t bits) {
    if (item_) item_->overtime = bits;
    return *this;
  }
  // The axis of a world-space item.
  template <class A>
  item_builder_t& axis(A&& direction)
    requires std::is_base_of_v<CPrimitive, Item>
  {
    if (item_) item_->set_axis(ItemArgument<D3DXVECTOR3>(std::forward<A>(direction)));
    return *this;
  }
  // A streak standing on a fixed axis, turned onto it and about it towards
  // the camera.
  item_builder_t& stand_on(const D3DXVECTOR3& axis)
    requires std::is_base_of_v<CPrimitive, Item>
  {
    if (item_) {
      item_->set_axis(axis);
      item_->align_to_axis = 1;
      item_->face_camera = 1;
    }
    return *this;
  }
  // A streak standing along its flight: it stands on the unit vector from
  // `from` to `to`.
  template <class F, class T>
  item_builder_t& stand_along(F&& from, T&& to)
    requires std::is_base_of_v<CPrimitive, Item>
  {
    if (item_) {
      const D3DXVECTOR3 a = ItemArgument<D3DXVECTOR3>(std::forward<F>(from));
      D3DXVECTOR3 way = ItemArgument<D3DXVECTOR3>(std::forward<T>(to)) - a;
      D3DXVec3Normalize(&way, &way);
      stand_on(way);
    }
    return *this;
  }
  // Any other statement: f(item) when the item exists.
  template <class F>
  item_builder_t& then(F&& f) {
    if (item_) std::forward<F>(f)(*item_);
    return *this;
  }

 private:
  static void set2(TweenChannel<2>& channel, TweenFunc func, EaseFunc ease, float x, float y) {
    channel.set(func, ease);
    channel.a[0] = x;
    channel.a[1] = y;
  }
  void set3(float* a, const D3DXVECTOR3& v, TweenFunc func, EaseFunc ease) {
    item_->position_channel.set(func, ease);
    a[0] = v.x;
    a[1] = v.y;
    a[2] = v.z;
  }

  struct held_tag_t {};
  item_builder_t(Item* item, held_tag_t) : item_(item) {}

  Item* item_;
};

// The links that start a chain.
template <class Item, class... Args>
item_builder_t<Item> an_item(Args&&... args) {
  return item_builder_t<Item>(new (std::nothrow) Item(std::forward<Args>(args)...));
}
// A held item (item_builder_t::held): made, set up, and kept by its creator.
template <class Item, class... Args>
item_builder_t<Item> a_held_item(Args&&... args) {
  return item_builder_t<Item>::held(new (std::nothrow) Item(std::forward<Args>(args)...));
}
inline item_builder_t<CBillboard> a_billboard(double lifetime, const BillboardParams& params, int32_t pass) {
  return an_item<CBillboard>(lifetime, params, pass);
}
inline item_builder_t<CPrimitive> a_primitive(double lifetime, const BillboardParams& params, int32_t pass) {
  return an_item<CPrimitive>(lifetime, params, pass);
}
inline item_builder_t<CBBSprite> a_sprite(const SpriteAnim& anim, double lifetime, const BillboardParams& params,
                                          int32_t pass) {
  return an_item<CBBSprite>(anim, params, pass, lifetime);
}
