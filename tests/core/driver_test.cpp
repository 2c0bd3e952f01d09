/*
 * Checks how driver nodes run in sequence. Pushing a node onto the container starts it, while
 * pushing onto an unfinished node queues a successor that starts when that node ends. Advancing
 * the advancer container drives the running nodes that have an on_drive. Joins return a node that
 * finishes once the awaited ones are gone. Most tests read the shared log, where "a+" marks a
 * start and "a-" a finish, and several hold weak pointers to see who owns a node.
 */
#include "core/driver/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace driver_test {

using plovik::driver::node_ptr;
using plovik::inputter::state_t;

// A command that logs its start and finish and ends when told.
struct command_t : plovik::driver::node_t {
  // The log is borrowed and has to outlive the command.
  command_t(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void on_start() override { log->push_back(name + "+"); }
  void on_finish() override { log->push_back(name + "-"); }
  std::string name;
  std::vector<std::string>* log;
};

// Ends itself after `drives` advances.
struct timed_t : command_t, plovik::driver::has_on_drive_t {
  timed_t(std::string name, std::vector<std::string>* log, int drives)
      : command_t(std::move(name), log), left(drives) {}
  // With drives at 1 it ends in its first drive, with 3 in its third; 0 or less also ends in the
  // first.
  void on_drive() override {
    if (--left <= 0) end();
  }
  int left;
};

class Driver : public ::testing::Test {
 protected:
  std::shared_ptr<command_t> make(const char* name) { return std::make_shared<command_t>(name, &log); }
  void advance() { advancers.advance_all(state_t{}); }

  // Declared first and so destroyed last: the queue may still hold commands that point at the log,
  // and it is itself built on advancers.
  std::vector<std::string> log;
  plovik::advancer::container_t advancers;
  plovik::driver::container_t queue{advancers, -2147483646};
};

TEST_F(Driver, SuccessorStartsInsideItsPredecessorsFinish) {
  auto a = make("a");
  auto b = make("b");
  EXPECT_EQ(a->push(b), b);
  // a starts inside this push, without waiting for an advance; b stays unstarted although it is
  // already queued behind a.
  EXPECT_EQ(queue.push(a), a);
  EXPECT_EQ(log, (std::vector<std::string>{"a+"}));
  a->end();
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
  EXPECT_TRUE(queue.has_running());
  b->end();
  EXPECT_FALSE(queue.has_running());
}

TEST_F(Driver, RunningListOwnsItsNodes) {
  std::weak_ptr<command_t> watch;
  {
    auto a = make("a");
    watch = a;
    queue.push(a);
  }
  EXPECT_FALSE(watch.expired());
  // The temporary from lock() keeps the node alive through end(). It dies with the statement, so
  // the next check sees whether the container has let go too.
  watch.lock()->end();
  EXPECT_TRUE(watch.expired());
}

TEST_F(Driver, SuccessorsStartInPushOrderAndOnlyOnce) {
  auto a = make("a");
  auto b = make("b");
  auto c = make("c");
  a->push(b);
  a->push(c);
  queue.push(a);
  queue.push(b);  // b already runs from the container: a's finish leaves it alone
  // Both successors are still listed on a, but b has started already, so only c starts now.
  a->end();
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+", "a-", "c+"}));
  a->end();
  EXPECT_EQ(log.size(), 4u) << "finishing twice tells nothing more";
}

TEST_F(Driver, DummyAfterAFinishedNodeEndsAtTheNextAdvanceAndKicks) {
  auto a = make("a");
  queue.push(a);
  a->end();
  // A null node asks for a dummy. Since a has finished, there is no end left to wait for.
  node_ptr dummy = a->push(node_ptr());  // starts at once in a's runner
  ASSERT_TRUE(dummy);
  EXPECT_TRUE(dummy->is_started());
  auto t = std::make_shared<timed_t>("t", &log, 1);
  dummy->push(t);
  log.clear();
  advance();
  // The dummy finishes, t starts and its on_drive runs in this same advance.
  EXPECT_TRUE(dummy->is_finished());
  EXPECT_EQ(log, (std::vector<std::string>{"t+", "t-"}));
}

TEST_F(Driver, JoinAllWaitsForEveryLeafToGo) {
  auto root = std::make_shared<timed_t>("root", &log, 1);
  auto left = std::make_shared<timed_t>("left", &log, 1);
  auto right = std::make_shared<timed_t>("right", &log, 3);
  root->push(left);
  root->push(right);
  // The join is taken before anything runs, from the queued successors: the leaves are left and
  // right, not root.
  node_ptr join = root->join_all();
  auto after = make("after");
  join->push(after);
  queue.push(root);
  // The stopper watches its nodes through weak pointers and waits for them to be destroyed, not
  // merely finished. References kept here would hold it up for good.
  left.reset();
  right.reset();
  advance();  // root ends; left and right start (after the walk's last entry)
  EXPECT_FALSE(join->is_started());
  advance();  // left ends: the stopper starts and waits for right
  EXPECT_TRUE(join->is_started());
  EXPECT_FALSE(join->is_finished());
  // right gets its second of three drives here. It started too late in the first advance to be
  // driven in it.
  advance();
  EXPECT_FALSE(join->is_finished());
  advance();  // right ends; the stopper, driven after it, finds both gone
  EXPECT_TRUE(join->is_finished());
  EXPECT_EQ(log.back(), "after+");
}

TEST_F(Driver, JoinOnAContainerWithNothingRunningIsADummy) {
  node_ptr joined = queue.join_all();
  ASSERT_TRUE(joined);
  EXPECT_TRUE(std::dynamic_pointer_cast<plovik::driver::dummy_t>(joined) != nullptr);
  // This variant queues a dummy and hands back a stopper that waits for it, where the plain join
  // above hands back the dummy itself.
  node_ptr after_dummy = queue.join_all_after_dummy();
  EXPECT_TRUE(std::dynamic_pointer_cast<plovik::driver::stopper_t>(after_dummy) != nullptr);
  advance();
  advance();
  EXPECT_TRUE(joined->is_finished());
  EXPECT_FALSE(after_dummy->is_finished()) << "the dummy it waits for is still held here";
  // With the last reference gone, the finished dummy is destroyed, and the stopper sees that at
  // the next advance.
  joined.reset();
  advance();
  EXPECT_TRUE(after_dummy->is_finished());
}

TEST_F(Driver, JoinMatchingCountsLeavesUnderAMatch) {
  auto root = make("root");
  auto plain = make("plain");
  auto marked = make("marked");
  auto child = make("child");
  root->push(plain);
  root->push(marked);
  marked->push(child);
  queue.push(root);
  auto is_marked = [](const plovik::driver::node_t& n) {
    auto* c = dynamic_cast<const command_t*>(&n);
    return c && c->name == "marked";
  };
  auto stopper = std::dynamic_pointer_cast<plovik::driver::stopper_t>(root->join_matching(is_marked));
  ASSERT_TRUE(stopper);
  // Only child is awaited: plain is a leaf with no match above it, and marked matches but is no
  // leaf.
  ASSERT_EQ(stopper->waits.size(), 1u);
  EXPECT_EQ(stopper->waits[0].lock(), child);

  // With no match there is nothing to wait for, so a dummy comes back instead of a stopper with an
  // empty list.
  auto none = root->join_matching([](const plovik::driver::node_t&) { return false; });
  EXPECT_TRUE(std::dynamic_pointer_cast<plovik::driver::dummy_t>(none) != nullptr);
}

// After the inner block a was the only owner of b. Destroying a has to let b go without starting
// it, since a itself never ran.
TEST_F(Driver, NodeDestroyedBeforeItStartedReleasesItsSuccessorsUnstarted) {
  std::weak_ptr<command_t> successor;
  {
    auto a = make("a");
    auto b = make("b");
    successor = b;
    a->push(b);
  }
  EXPECT_TRUE(successor.expired());
  // Its own on_finish cannot run any more from the base's destructor.
  EXPECT_TRUE(log.empty());
}

TEST_F(Driver, OnIdleOnlyAfterTheLastNodeFinishedAndStillIdle) {
  int idles = 0;
  // Called from an advance, not from end(). That leaves room for a new node to be pushed in
  // between, as c is below, and then no idle is reported.
  queue.on_idle = [&] { ++idles; };
  auto a = make("a");
  auto b = make("b");
  queue.push(a);
  queue.push(b);
  a->end();
  advance();
  EXPECT_EQ(idles, 0) << "b still runs";
  b->end();
  auto c = make("c");
  queue.push(c);
  advance();
  EXPECT_EQ(idles, 0) << "c runs again by the time of the advance";
  c->end();
  advance();
  EXPECT_EQ(idles, 1);
  // Staying idle must not report again; the count is per change from running to idle.
  advance();
  EXPECT_EQ(idles, 1);
}

TEST_F(Driver, ContainerGoneLeavesSuccessorsUnstarted) {
  auto a = make("a");
  auto b = make("b");
  a->push(b);
  {
    plovik::advancer::container_t other_advancers;
    plovik::driver::container_t other(other_advancers, 0);
    other.push(a);
  }
  // a outlives the container because the test holds it. With the container gone there is nothing
  // to start b in, so b stays in a's list.
  a->end();
  EXPECT_FALSE(b->is_started());
  EXPECT_EQ(a->next.size(), 1u);
}

TEST_F(Driver, CommandMayDestroyItsOwnContainerWhileDriven) {
  auto owned_advancers = std::make_unique<plovik::advancer::container_t>();
  auto owned_queue = std::make_unique<plovik::driver::container_t>(*owned_advancers, 0);
  struct killer_t : plovik::driver::node_t, plovik::driver::has_on_drive_t {
    // Destroys the container in the middle of its own walk, while this very node is being driven.
    void on_drive() override { victim->reset(); }
    std::unique_ptr<plovik::driver::container_t>* victim;
  };
  auto killer = std::make_shared<killer_t>();
  killer->victim = &owned_queue;
  std::weak_ptr<killer_t> watch = killer;
  owned_queue->push(killer);
  // From here on the container's side alone keeps the node alive, so the expired check below tells
  // whether the walk released it.
  killer.reset();
  owned_advancers->advance_all(state_t{});
  EXPECT_EQ(owned_queue, nullptr);
  EXPECT_TRUE(watch.expired()) << "released once the walk let go of the runner";
}

TEST_F(Driver, PushEntryPointOnSharedAndPlainTargets) {
  auto target = std::shared_ptr<plovik::driver::has_push_t>(make("target"));
  auto n = make("n");
  EXPECT_EQ(plovik::driver::push(target, n), n);
  // A null node pushed onto the container becomes a dummy too, and it is started by the time push
  // returns.
  EXPECT_EQ(plovik::driver::push(&queue, nullptr)->is_started(), true);
}

}  // namespace driver_test

namespace driver_test {

TEST_F(Driver, JoinMatchingReachesALeafFirstSeenOnAPathWithoutAMatch) {
  // Two running nodes share one successor; only the second matches.
  auto plain = make("plain");
  auto matching = make("matching");
  auto shared = make("shared");
  queue.push(plain);
  queue.push(matching);
  // The walk comes to shared through plain first, where nothing matches. Treating it as done there
  // would lose it on the second path, under matching.
  plain->push(shared);
  matching->push(shared);
  node_ptr join = queue.join_matching_after_dummy(
      [&](const plovik::driver::node_t& node) { return &node == matching.get(); });
  auto stopper = std::dynamic_pointer_cast<plovik::driver::stopper_t>(join);
  ASSERT_NE(stopper, nullptr);
  ASSERT_EQ(stopper->waits.size(), 1u);
  EXPECT_EQ(stopper->waits[0].lock(), shared);
}

TEST_F(Driver, DestroyedContainerReleasesItsNodesWithoutFinishingOrStartingAny) {
  auto owned_advancers = std::make_unique<plovik::advancer::container_t>();
  auto owned = std::make_unique<plovik::driver::container_t>(*owned_advancers, 0);
  auto running = make("running");
  auto pending = make("pending");
  owned->push(running);
  running->push(pending);
  std::weak_ptr<command_t> running_alive = running;
  std::weak_ptr<command_t> pending_alive = pending;
  running.reset();
  pending.reset();
  // Both nodes are now owned by the container alone, pending through running. Destroying it must
  // not count as finishing: no "running-" is logged and pending never starts.
  owned.reset();
  EXPECT_TRUE(running_alive.expired());
  EXPECT_TRUE(pending_alive.expired());
  EXPECT_EQ(log, (std::vector<std::string>{"running+"}));
  // The advancers outlive the container, so an advance with it gone must still run through.
  owned_advancers->advance_all(state_t{});
}

TEST_F(Driver, ContainerDestroyedByASuccessorStartsNoFurtherSuccessor) {
  auto owned_advancers = std::make_unique<plovik::advancer::container_t>();
  auto owned = std::make_unique<plovik::driver::container_t>(*owned_advancers, 0);
  struct closer_t : command_t {
    using command_t::command_t;
    void on_start() override {
      // Logs before the container goes, so the "closer+" entry shows that the start was reached.
      command_t::on_start();
      victim->reset();
    }
    std::unique_ptr<plovik::driver::container_t>* victim = nullptr;
  };
  auto head = std::make_shared<timed_t>("head", &log, 1);
  auto closer = std::make_shared<closer_t>("closer", &log);
  closer->victim = &owned;
  owned->push(head);
  head->push(closer);
  // The third successor exists to be skipped: once closer has destroyed the container, the loop
  // over head's successors must stop.
  head->push(make("later"));
  head.reset();
  closer.reset();
  owned_advancers->advance_all(state_t{});
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"head+", "head-", "closer+"}));
}

}  // namespace driver_test
