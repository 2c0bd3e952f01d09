// The driver scheduler: screen commands chained by push operations into a
// graph of "then" links and run frame by frame by a container whose runner
// advances with a core's advancers. A started node sits in the runner's
// running list (which owns it) until it finishes; then every node pushed
// after it starts in the same runner. Joins make a stopper that finishes
// once every end of a chain has gone. Destroying a container closes its
// runner: every node it runs is released without its finish hook, and
// nothing chained behind them ever starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/containers.h"
#include "core/ptr_container.h"
#include "plib/noncopyable.h"

namespace plovik::driver {

class node_t;
using node_ptr = std::shared_ptr<node_t>;
using predicate_t = std::function<bool(const node_t&)>;

class has_push_t {
 public:
  virtual ~has_push_t() = default;
  // Each returns the node the caller chains further work after.
  virtual node_ptr push(node_ptr&& node) = 0;
  virtual node_ptr push(const node_ptr& node) = 0;
  virtual node_ptr join_matching_after_dummy(const predicate_t& predicate) = 0;
  virtual node_ptr join_matching(const predicate_t& predicate) = 0;
  virtual node_ptr join_all_after_dummy() = 0;
  virtual node_ptr join_all() = 0;
};

// A running node that wants a call at every advance of its runner.
class has_on_drive_t {
 public:
  virtual ~has_on_drive_t() = default;
  virtual void on_drive() = 0;
};

class container_t;
namespace detail {
class container_t;
}

class node_t : private noncopyable, public has_push_t, public std::enable_shared_from_this<node_t> {
 public:
  node_t() = default;
  // Releases the successors without starting or finishing anything: a node
  // dies unfinished only when its container is torn down.
  ~node_t() override = default;

  node_ptr push(node_ptr&& node) override;
  node_ptr push(const node_ptr& node) override;
  node_ptr join_matching_after_dummy(const predicate_t& predicate) override;
  node_ptr join_matching(const predicate_t& predicate) override;
  node_ptr join_all_after_dummy() override;
  node_ptr join_all() override;

  virtual void on_start() {}
  virtual void on_finish() {}

  // Finishes now, without kick; commands call it when their work is done.
  void end();
  // Leaves the runner's lists, tells on_finish, then starts the successors
  // (with kick their on_drive runs at once) while the runner stays open.
  void finish(bool kick);
  // Starts in `runner` unless started before or the runner is closed.
  void start(std::shared_ptr<detail::container_t> runner);

  bool is_started() const { return started; }
  bool is_finished() const { return finished; }

  std::weak_ptr<detail::container_t> runner;
  std::vector<node_ptr> next;
  bool started = false;
  bool finished = false;
  // Scratch of the find walks: the walk that last reached the node and
  // whether it reached it under a match.
  uint32_t find_stamp = 0;
  bool find_matched = false;
  // Free for find predicates to remember what they learnt of this node's
  // type, which never changes (a cast done once instead of at every find);
  // the driver itself never reads them.
  mutable int8_t find_kind = -1;
  mutable const void* find_view = nullptr;
};

// Ends on the first advance after it started.
class dummy_t : public node_t, public has_on_drive_t {
 public:
  void on_drive() override;
};

// Finishes once every node it waits for has been destroyed.
class stopper_t : public node_t, public has_on_drive_t {
 public:
  void on_start() override;
  void on_drive() override;
  bool check();

  std::vector<std::weak_ptr<node_t>> waits;
};

namespace detail {

// The runner: advanced with the core's advancers.
class container_t : public std::enable_shared_from_this<container_t>, public advancer::node_t {
 public:
  container_t(plovik::driver::container_t* owner, int32_t order);
  void advance(const inputter::state_t& state) override;
  // The owner is gone: drops every running node (none is finished) and
  // refuses further starts. The runner itself may live on while a walk
  // that reached it still runs.
  void close();

  plovik::driver::container_t* owner;
  ptr_container::container_t<std::shared_ptr<plovik::driver::node_t>> running;
  ptr_container::container_t<std::weak_ptr<has_on_drive_t>> drivers;
  bool went_idle = false;
  bool closed = false;
};

}  // namespace detail

class container_t : private noncopyable, public has_push_t {
 public:
  // Makes the runner and lists it in `advancers` with `order`.
  container_t(advancer::container_t& advancers, int32_t order);
  ~container_t() override;

  node_ptr push(node_ptr&& node) override;
  node_ptr push(const node_ptr& node) override;
  node_ptr join_matching_after_dummy(const predicate_t& predicate) override;
  node_ptr join_matching(const predicate_t& predicate) override;
  node_ptr join_all_after_dummy() override;
  node_ptr join_all() override;

  // Whether any started node is still running.
  bool has_running() { return runner_->running.has_live(); }
  const std::shared_ptr<detail::container_t>& runner() const { return runner_; }

  std::function<void()> on_idle;

 private:
  std::shared_ptr<detail::container_t> runner_;
};

// The one entry point every caller chains commands through.
node_ptr push(const std::shared_ptr<has_push_t>& target, node_ptr node);
node_ptr push(has_push_t* target, node_ptr node);

// A queue or node behind its own shared pointer, pushed without converting
// it: a converted temporary would keep a queue alive that the pushed work
// releases (a callback ending the battle), and the chain would run on.
template <class T>
requires std::is_base_of_v<has_push_t, T> node_ptr push(const std::shared_ptr<T>& target, node_ptr node) {
  return push(static_cast<has_push_t*>(target.get()), std::move(node));
}

}  // namespace plovik::driver
