// The one-line play slots every kind shares: each forwards to the player's
// operation for its own kind.
#pragma once

#include <utility>

#include "battle/logic/orders/order_player.h"
#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

// K must be the class that derives from this one, since the downcast in body isn't checked. Base
// may itself be a kind: waited_discard_t builds on discard_t, and its own body replaces the
// inherited one, so play_body gets the waited type.
template <class K, class Base = toppable_t>
class toppable_kind_t : public Base {
 public:
  using Base::Base;
  node_ptr body(Interface::interface_t& screen, node_ptr after) override {
    return play_body(static_cast<K&>(*this), screen, std::move(after));
  }
};

template <class K, class Base = busiable_t>
class busy_kind_t : public Base {
 public:
  using Base::Base;
  // The context is passed on without a null test, so handling null is left to play_busy.
  void run(context_t* context) override { play_busy(static_cast<K&>(*this), context); }
};

// Kinds can chain: dash_actor_t sits on move_actor_t, which sits on turn_actor_t, and the
// outermost run wins.
template <class K, class Base = suborder_t>
class suborder_kind_t : public Base {
 public:
  using Base::Base;
  void run(Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) override {
    play_suborder(static_cast<K&>(*this), screen, timeline, times);
  }
};

// For N from 1 to 8, K<N> derives from K<0> and adds no fire of its own, so these timing numbers
// reach the same play_timed call as a K<0>; the timing member tells them apart.
template <class K, class Base = timing_suborder_t<0>>
class timed_kind_t : public Base {
 public:
  using Base::Base;
  void fire(Interface::interface_t& screen, node_ptr at) override {
    play_timed(static_cast<K&>(*this), screen, std::move(at));
  }
};

// The kind for timing number N of a timed kind: the kind for 0 with N set.
#define PLOVIK_ACT_TIMED_FOR_N(K)                                      \
  template <int N>                                                     \
  class K : public K<0> {                                              \
    static_assert(N >= 1 && N <= 8, "timing numbers run from 0 to 8"); \
                                                                       \
   public:                                                             \
    template <class... Args>                                           \
    explicit K(Args&&... args) : K<0>(std::forward<Args>(args)...) {   \
      this->timing = N;                                                \
    }                                                                  \
  };

}  // namespace plovik::battle::act
