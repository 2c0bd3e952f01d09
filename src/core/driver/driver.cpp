#include "core/driver/driver.h"

#include <unordered_set>
#include <utility>

namespace plovik::driver {

namespace {

// The leaves under `roots`: nodes with no non-null successor, found once
// each. With a predicate a leaf counts only when it or an ancestor on its
// path matched.
class leaf_finder_t {
 public:
  explicit leaf_finder_t(const predicate_t* predicate) : predicate_(predicate) {}

  void visit(const node_ptr& node, bool matched) {
    if (!node || !visited_.insert(node.get()).second) return;
    if (!matched && predicate_) matched = (*predicate_)(*node);
    if (!predicate_) matched = true;
    bool leaf = true;
    // A copy: predicates are outside code and may push meanwhile.
    const std::vector<node_ptr> successors = node->next;
    for (const node_ptr& successor : successors) {
      if (!successor) continue;
      leaf = false;
      visit(successor, matched);
    }
    if (leaf && matched) leaves.push_back(node);
  }

  std::vector<node_ptr> leaves;

 private:
  const predicate_t* predicate_;
  std::unordered_set<const node_t*> visited_;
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

}  // namespace

// ---------------------------------------------------------------- node

node_t::~node_t() { finish(false); }

void node_t::start(const std::shared_ptr<detail::container_t>& in) {
  if (started || !in) return;
  started = true;
  runner = in;
  const node_ptr self = shared_from_this();
  if (auto driven = std::dynamic_pointer_cast<has_on_drive_t>(self)) in->drivers.add(driven);
  in->running.add(self);
  on_start();
}

void node_t::finish(bool with_kick) {
  // Keeps this node alive while its own running entry is released (empty
  // while the node is being destroyed).
  const node_ptr self = weak_from_this().lock();
  if (!finished) {
    finished = true;
    if (auto in = runner.lock()) {
      if (auto* driven = dynamic_cast<has_on_drive_t*>(this)) in->drivers.empty_entries_of(driven);
      in->running.empty_entries_of(this);
    }
    on_finish();
  }
  auto in = runner.lock();
  if (!in) return;
  while (!next.empty()) {
    std::vector<node_ptr> successors;
    successors.swap(next);
    for (const node_ptr& successor : successors) {
      if (!successor) continue;
      const bool fresh = !successor->started;
      successor->start(in);
      if (with_kick && fresh) kick(successor);
    }
  }
  if (!in->running.has_live()) in->went_idle = true;
}

void node_t::end() {
  const node_ptr self = weak_from_this().lock();
  finish(false);
}

node_ptr node_t::push(node_ptr&& node) {
  if (!node) return push(node_ptr(std::make_shared<dummy_t>()));
  if (finished) {
    if (auto in = runner.lock()) node->start(in);
    return std::move(node);
  }
  next.push_back(node);
  return std::move(node);
}

node_ptr node_t::push(const node_ptr& node) { return push(node_ptr(node)); }

node_ptr node_t::join_matching_after_dummy(const predicate_t& predicate) {
  leaf_finder_t finder(&predicate);
  finder.visit(shared_from_this(), false);
  if (finder.leaves.empty()) return join_over({push(node_ptr())});
  return join_over(finder.leaves);
}

node_ptr node_t::join_matching(const predicate_t& predicate) {
  leaf_finder_t finder(&predicate);
  finder.visit(shared_from_this(), false);
  if (finder.leaves.empty()) return push(node_ptr());
  return join_over(finder.leaves);
}

node_ptr node_t::join_all_after_dummy() {
  leaf_finder_t finder(nullptr);
  finder.visit(shared_from_this(), false);
  if (finder.leaves.empty()) return join_over({push(node_ptr())});
  return join_over(finder.leaves);
}

node_ptr node_t::join_all() {
  leaf_finder_t finder(nullptr);
  finder.visit(shared_from_this(), false);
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
  // until this call returns, held by the advancers' walk that makes it.
  drivers.walk([](has_on_drive_t& node) { node.on_drive(); });
  if (went_idle) {
    went_idle = false;
    if (owner && owner->on_idle && !running.has_live()) {
      const std::function<void()> idle = owner->on_idle;
      idle();
    }
  }
}

}  // namespace detail

container_t::container_t(advancer::container_t& advancers, int32_t order)
    : runner_(std::make_shared<detail::container_t>(this, order)) {
  advancers.add(runner_);
}

container_t::~container_t() {
  // Running nodes go with the runner (later, when a walk still holds it);
  // their successors never start.
  runner_->owner = nullptr;
}

node_ptr container_t::push(node_ptr&& node) {
  if (!node) node = std::make_shared<dummy_t>();
  node->start(runner_);
  return std::move(node);
}

node_ptr container_t::push(const node_ptr& node) { return push(node_ptr(node)); }

namespace {

std::vector<node_ptr> container_leaves(detail::container_t& runner, const predicate_t* predicate) {
  std::vector<node_ptr> running;
  runner.running.walk([&running](const node_ptr& node) { running.push_back(node); });
  leaf_finder_t finder(predicate);
  for (const node_ptr& node : running) finder.visit(node, false);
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
