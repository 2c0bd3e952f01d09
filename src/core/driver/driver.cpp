#include "core/driver/driver.h"

#include <utility>

namespace plovik::driver {

namespace {

// The leaves under the roots given to visit(): nodes with no non-null
// successor. With a predicate a leaf counts only when it or a node on some
// path to it matched. Each node is walked at most twice (unmatched, then
// matched when a matching path reaches it later), tracked by a stamp on the
// node instead of a set, so a find allocates only its result.
class leaf_finder_t {
 public:
  explicit leaf_finder_t(const predicate_t* predicate) : predicate_(predicate), stamp_(++find_stamp()) {}

  void visit(node_t* node, bool matched) {
    if (!node) return;
    if (!predicate_) matched = true;
    if (node->find_stamp == stamp_ && (node->find_matched || !matched)) return;
    if (node->find_stamp != stamp_ && !matched) matched = (*predicate_)(*node);
    node->find_stamp = stamp_;
    node->find_matched = matched;
    bool leaf = true;
    // By index, and by plain pointer: a predicate is outside code and may
    // push meanwhile, which may move the list but only ever appends to it,
    // so every successor stays owned by it for the walk.
    for (size_t i = 0; i < node->next.size(); ++i) {
      node_t* successor = node->next[i].get();
      if (!successor) continue;
      leaf = false;
      visit(successor, matched);
    }
    if (leaf && matched) leaves.push_back(node->shared_from_this());
  }

  std::vector<node_ptr> leaves;

 private:
  static uint32_t& find_stamp() {
    static uint32_t stamp = 0;
    return stamp;
  }

  const predicate_t* predicate_;
  uint32_t stamp_;
};

// A stopper pushed after every leaf; it learns all of them before it can
// start, so a leaf that already finished cannot end it early.
node_ptr join_over(const std::vector<node_ptr>& leaves) {
  auto stopper = std::make_shared<stopper_t>();
  for (const node_ptr& leaf : leaves) stopper->waits.push_back(leaf);
  for (const node_ptr& leaf : leaves) leaf->push(node_ptr(stopper));
  return stopper;
}

void kick(const node_ptr& node) {
  if (auto* driven = dynamic_cast<has_on_drive_t*>(node.get())) driven->on_drive();
}

// The runner behind `runner` while its container still exists.
std::shared_ptr<detail::container_t> open_runner(const std::weak_ptr<detail::container_t>& runner) {
  auto in = runner.lock();
  return in && !in->closed ? in : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- node

void node_t::start(std::shared_ptr<detail::container_t> in) {
  // `in` is a copy: the start hook may destroy the container that handed it.
  if (started || !in || in->closed) return;
  started = true;
  runner = in;
  const node_ptr self = shared_from_this();
  if (auto driven = std::dynamic_pointer_cast<has_on_drive_t>(self)) in->drivers.add(driven);
  in->running.add(self);
  on_start();
}

void node_t::finish(bool with_kick) {
  // Keeps this node alive while its own running entry is released.
  const node_ptr self = weak_from_this().lock();
  if (!finished) {
    finished = true;
    if (auto in = open_runner(runner)) {
      if (auto* driven = dynamic_cast<has_on_drive_t*>(this)) in->drivers.empty_entries_of(driven);
      in->running.empty_entries_of(this);
    }
    on_finish();
  }
  // Held for the whole loop: a successor's work may destroy the container,
  // which closes the runner and stops the loop before the next start.
  const auto in = open_runner(runner);
  if (!in) return;
  while (!next.empty() && !in->closed) {
    std::vector<node_ptr> successors;
    successors.swap(next);
    for (const node_ptr& successor : successors) {
      if (!successor) continue;
      const bool fresh = !successor->started;
      if (in->closed) break;
      successor->start(in);
      if (with_kick && fresh && !in->closed) kick(successor);
    }
  }
  if (!in->closed && !in->running.has_live()) in->went_idle = true;
}

void node_t::end() {
  const node_ptr self = weak_from_this().lock();
  finish(false);
}

node_ptr node_t::push(node_ptr&& node) {
  if (!node) return push(node_ptr(std::make_shared<dummy_t>()));
  if (finished) {
    if (auto in = open_runner(runner)) node->start(in);
    return std::move(node);
  }
  next.push_back(node);
  return std::move(node);
}

node_ptr node_t::push(const node_ptr& node) { return push(node_ptr(node)); }

node_ptr node_t::join_matching_after_dummy(const predicate_t& predicate) {
  leaf_finder_t finder(&predicate);
  finder.visit(this, false);
  if (finder.leaves.empty()) return join_over({push(node_ptr())});
  return join_over(finder.leaves);
}

node_ptr node_t::join_matching(const predicate_t& predicate) {
  leaf_finder_t finder(&predicate);
  finder.visit(this, false);
  if (finder.leaves.empty()) return push(node_ptr());
  return join_over(finder.leaves);
}

node_ptr node_t::join_all_after_dummy() {
  leaf_finder_t finder(nullptr);
  finder.visit(this, false);
  if (finder.leaves.empty()) return join_over({push(node_ptr())});
  return join_over(finder.leaves);
}

node_ptr node_t::join_all() {
  leaf_finder_t finder(nullptr);
  finder.visit(this, false);
  if (finder.leaves.empty()) return push(node_ptr());
  return join_over(finder.leaves);
}

// ---------------------------------------------------------------- dummy and stopper

void dummy_t::on_drive() { finish(true); }

bool stopper_t::check() {
  while (!waits.empty()) {
    const node_ptr last = waits.back().lock();
    if (last && last.get() != this) break;
    waits.pop_back();
  }
  if (!waits.empty()) return false;
  finish(true);
  return true;
}

void stopper_t::on_start() { check(); }

void stopper_t::on_drive() { check(); }

// ---------------------------------------------------------------- runner and container

namespace detail {

container_t::container_t(plovik::driver::container_t* owner, int32_t order) : owner(owner) {
  this->order = order;
}

void container_t::advance(const inputter::state_t&) {
  // A node may end the owning container meanwhile: the runner then lives on
  // until this call returns, held by the advancers' walk that makes it, and
  // its closed lists give the rest of the walk nothing to call.
  if (closed) return;
  drivers.walk([](has_on_drive_t& node) { node.on_drive(); });
  if (closed) return;
  if (went_idle) {
    went_idle = false;
    if (owner && owner->on_idle && !running.has_live()) {
      const std::function<void()> idle = owner->on_idle;
      idle();
    }
  }
}

void container_t::close() {
  closed = true;
  owner = nullptr;
  went_idle = false;
  drivers.clear();
  // Dying nodes release their successors; none of them finishes or starts.
  running.clear();
}

}  // namespace detail

container_t::container_t(advancer::container_t& advancers, int32_t order)
    : runner_(std::make_shared<detail::container_t>(this, order)) {
  advancers.add(runner_);
}

container_t::~container_t() { runner_->close(); }

node_ptr container_t::push(node_ptr&& node) {
  if (!node) node = std::make_shared<dummy_t>();
  // start() copies the runner: the node's work may destroy this container.
  node->start(runner_);
  return std::move(node);
}

node_ptr container_t::push(const node_ptr& node) { return push(node_ptr(node)); }

namespace {

std::vector<node_ptr> container_leaves(detail::container_t& runner, const predicate_t* predicate) {
  leaf_finder_t finder(predicate);
  runner.running.walk([&finder](const node_ptr& node) { finder.visit(node.get(), false); });
  return std::move(finder.leaves);
}

}  // namespace

node_ptr container_t::join_matching_after_dummy(const predicate_t& predicate) {
  auto leaves = container_leaves(*runner_, &predicate);
  if (leaves.empty()) return join_over({push(node_ptr())});
  return join_over(leaves);
}

node_ptr container_t::join_matching(const predicate_t& predicate) {
  auto leaves = container_leaves(*runner_, &predicate);
  if (leaves.empty()) return push(node_ptr());
  return join_over(leaves);
}

node_ptr container_t::join_all_after_dummy() {
  auto leaves = container_leaves(*runner_, nullptr);
  if (leaves.empty()) return join_over({push(node_ptr())});
  return join_over(leaves);
}

node_ptr container_t::join_all() {
  auto leaves = container_leaves(*runner_, nullptr);
  if (leaves.empty()) return push(node_ptr());
  return join_over(leaves);
}

node_ptr push(const std::shared_ptr<has_push_t>& target, node_ptr node) {
  return target ? target->push(std::move(node)) : node;
}

node_ptr push(has_push_t* target, node_ptr node) { return target ? target->push(std::move(node)) : node; }

}  // namespace plovik::driver
