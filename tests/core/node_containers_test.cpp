/*
 * Checks how the ordered node lists, the owning pointer list and the owned lists behave when nodes
 * are added, released or removed, above all while the list is being walked. Test nodes write to a
 * log shared through a raw pointer, and many run a `during` callback inside their own call, which
 * is where a test changes the list under the walk. Plain walks do double duty: they show the
 * current order, and they also bring about the sorting and the dropping of dead entries that the
 * next lines check. Entry counts are therefore read before or after a walk on purpose, and moving
 * such a line changes what is tested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/containers.h"
#include "core/suicider.h"

namespace node_containers_test {

using plovik::advancer::container_t;
using plovik::inputter::state_t;

// The log is written before the callback runs, so it shows the order in which calls began, even if
// the callback releases this node or others. The log is only borrowed and must outlive the node.
struct named_t : plovik::advancer::node_t {
  named_t(std::string name, int32_t o, std::vector<std::string>* log) : name(std::move(name)), log(log) {
    order = o;
  }
  void advance(const state_t&) override {
    log->push_back(name);
    // Calling an empty std::function throws, and many nodes here have no callback.
    if (during) during();
  }
  std::string name;
  std::vector<std::string>* log;
  // Callbacks mostly capture test locals by reference, so the node must not be advanced after
  // those locals are gone.
  std::function<void()> during;
};

struct drawer_t : plovik::draw::node_t {
  drawer_t(std::string name, int32_t p, float d, std::vector<std::string>* log)
      : name(std::move(name)), log(log) {
    priority = p;
    depth = d;
  }
  void draw(const plovik::draw::state_t&) override { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

// The cast is unchecked: each node in c must be a named_t. The call is itself a walk, so it also
// sorts the list if the stamp moved and unlinks entries whose node has died.
std::vector<std::string> walk_all(container_t& c) {
  std::vector<std::string> seen;
  c.for_each([&](plovik::advancer::node_t& n) { seen.push_back(static_cast<named_t&>(n).name); });
  return seen;
}

TEST(DrawOrder, PriorityThenGreaterDepthThenInsertion) {
  std::vector<std::string> log;
  plovik::draw::container_t draws;
  struct spec_t {
    const char* name;
    int32_t priority;
    float depth;
  } specs[] = {{"front", 5, 1.0f}, {"far", 0, 9.0f},   {"near", 0, 0.5f},
               {"tie-a", 0, 1.0f}, {"tie-b", 0, 1.0f}, {"back", -2147483647 - 1, 1.0f}};
  // These owners keep the nodes alive through both walks below.
  std::vector<std::shared_ptr<drawer_t>> owners;
  for (const auto& s : specs) owners.push_back(std::make_shared<drawer_t>(s.name, s.priority, s.depth, &log));
  for (auto& o : owners) draws.add(o);
  std::vector<std::string> seen;
  draws.for_each([&](plovik::draw::node_t& n) { seen.push_back(static_cast<drawer_t&>(n).name); });
  // Lower priority comes first, and within one priority the larger depth: far (9.0), the two ties
  // (1.0), near (0.5). "back" has the smallest int32_t, so comparing priorities by subtraction
  // would overflow and could misplace it.
  EXPECT_EQ(seen, (std::vector<std::string>{"back", "far", "tie-a", "tie-b", "near", "front"}));

  seen.clear();
  // Both bounds are inclusive: the range 0 to 0 gives the four nodes of priority 0 and leaves out
  // back and front.
  draws.for_each_in(0, 0, [&](plovik::draw::node_t& n) { seen.push_back(static_cast<drawer_t&>(n).name); });
  EXPECT_EQ(seen, (std::vector<std::string>{"far", "tie-a", "tie-b", "near"}));
}

TEST(NodeContainer, KeyChangeWaitsForTheKindStamp) {
  std::vector<std::string> log;
  container_t c;
  auto a = std::make_shared<named_t>("a", 1, &log);
  auto b = std::make_shared<named_t>("b", 2, &log);
  c.add(a);
  c.add(b);
  EXPECT_EQ(walk_all(c), (std::vector<std::string>{"a", "b"}));
  // Writing the field does not tell the list anything, so the order from the previous walk stands.
  a->order = 3;
  EXPECT_EQ(walk_all(c), (std::vector<std::string>{"a", "b"})) << "no re-sort without a stamp change";
  // Moves the stamp shared by the advancer lists. The next walk sees the change and sorts again,
  // putting b (2) before a (3).
  plovik::advancer::touch_order();
  EXPECT_EQ(walk_all(c), (std::vector<std::string>{"b", "a"}));
}

TEST(NodeContainer, OtherContainerOfTheKindSortsAfterAnAdd) {
  std::vector<std::string> log;
  container_t first, second;
  auto a = std::make_shared<named_t>("a", 5, &log);
  auto b = std::make_shared<named_t>("b", 6, &log);
  first.add(a);
  first.add(b);
  // Sorts the list under the current stamp, so that a later change of order can only come from the
  // add to the second list.
  walk_all(first);
  // 9 puts a behind b (6), but nothing announces it here.
  a->order = 9;
  auto other = std::make_shared<named_t>("other", 0, &log);
  second.add(other);  // any add of the kind moves the stamp
  EXPECT_EQ(walk_all(first), (std::vector<std::string>{"b", "a"}));
}

TEST(NodeContainer, ReleasedNodesDropOutAndNeverKeepAlive) {
  std::vector<std::string> log;
  container_t c;
  auto a = std::make_shared<named_t>("a", 0, &log);
  std::weak_ptr<named_t> watch = a;
  c.add(a);
  a.reset();
  EXPECT_TRUE(watch.expired());
  // This walk is what unlinks the dead entry, so the count of 0 is read after it.
  EXPECT_TRUE(walk_all(c).empty());
  EXPECT_EQ(c.entry_count(), 0u);
  // A null node is handed straight back and makes no entry.
  EXPECT_EQ(c.add(nullptr), nullptr);
  EXPECT_EQ(c.entry_count(), 0u);
}

TEST(NodeContainer, RemoveEmptiesEveryEntryOfTheNodeAndKeepsTheListUntilTheNextWalk) {
  std::vector<std::string> log;
  container_t c;
  auto a = std::make_shared<named_t>("a", 0, &log);
  auto b = std::make_shared<named_t>("b", 1, &log);
  c.add(a);
  c.add(b);
  // Adding does not look for duplicates: a now has two entries, three in the list altogether.
  c.add(a);
  // Null must match nothing. The counts below would differ if it emptied entries.
  c.remove(nullptr);
  c.remove(a.get());
  // Removal only empties the two entries of a. They stay linked until a walk passes them, which
  // leaves just the entry of b.
  EXPECT_EQ(c.entry_count(), 3u);
  EXPECT_EQ(a.use_count(), 1);  // no reference kept, and none of b's touched
  EXPECT_EQ(walk_all(c), std::vector<std::string>{"b"});
  EXPECT_EQ(c.entry_count(), 1u);

  // A node taking itself out during its own call is not called again.
  b->during = [&] { c.remove(b.get()); };
  c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(log, std::vector<std::string>{"b"});
  EXPECT_TRUE(walk_all(c).empty());
  EXPECT_EQ(b.use_count(), 1);
}

// Changes made by nodes while the list is walked.
TEST(NodeContainer, WalkSurvivesSelfReleaseReleaseOfOthersAndAdds) {
  std::vector<std::string> log;
  container_t c;
  std::vector<std::shared_ptr<named_t>> owners;
  // Equal order values, so the walk follows insertion order.
  for (const char* n : {"a", "b", "c", "d"}) owners.push_back(std::make_shared<named_t>(n, 0, &log));
  for (auto& o : owners) c.add(o);
  std::weak_ptr<named_t> a_watch = owners[0];
  // -5 sorts before the others, which tells the two walks apart: late comes last in the walk that
  // adds it and first in the next one.
  auto late = std::make_shared<named_t>("late", -5, &log);
  owners[0]->during = [&] { owners[0].reset(); };  // a releases itself mid-call
  owners[1]->during = [&] {
    owners[2].reset();  // b releases c before c is reached
    c.add(late);        // appended: reached by this walk, not sorted in yet
  };
  c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d", "late"}));
  EXPECT_TRUE(a_watch.expired());
  // c's entry was unlinked when met; a died during its own call, after the
  // walk had passed it, so its entry goes with the next walk.
  EXPECT_EQ(c.entry_count(), 4u);

  log.clear();
  // The new entry is sorted in now, and the entry of a is dropped: of late, a, b and d three
  // remain.
  EXPECT_EQ(walk_all(c), (std::vector<std::string>{"late", "b", "d"}));
  EXPECT_EQ(c.entry_count(), 3u);
}

TEST(NodeContainer, AddAtTheLastEntryIsNotReachedByThatWalk) {
  std::vector<std::string> log;
  container_t c;
  auto only = std::make_shared<named_t>("only", 0, &log);
  auto late = std::make_shared<named_t>("late", 0, &log);
  c.add(only);
  // At the start of this call `only` is the last entry, so late has to wait for another walk and
  // never reaches the log.
  only->during = [&] { c.add(late); };
  c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(log, (std::vector<std::string>{"only"}));
}

// Entries appended during a walk are reached by it in the order they came,
// also those added by an appended entry, except what the entry last at the
// start of its own call adds.
TEST(NodeContainer, AppendedEntriesAreReachedUnlessTheLastEntryAddedThem) {
  // A node has a single callback, so a caller may appear only once in `adds`; a second pair would
  // replace the first.
  struct case_t {
    const char* name;
    std::vector<std::pair<std::string, std::string>> adds;  // caller, added
    std::vector<std::string> seen;
  };
  const case_t cases[] = {
      {"first adds", {{"a", "x"}}, {"a", "b", "c", "x"}},
      {"the appended one is last", {{"a", "x"}, {"x", "y"}}, {"a", "b", "c", "x"}},
      {"next to last adds, then the old last", {{"b", "x"}, {"c", "y"}}, {"a", "b", "c", "x", "y"}},
      {"an appended one adds before the end", {{"a", "x"}, {"b", "y"}, {"x", "z"}}, {"a", "b", "c", "x", "y", "z"}},
      {"last adds", {{"c", "x"}}, {"a", "b", "c"}},
  };
  // What counts is whether the caller is last when its call starts. In the third case b adds x, so
  // c is no longer last and its y is reached too. In the second case x is itself last when called,
  // so its y is not reached.
  for (const case_t& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> log;
    container_t c;
    std::vector<std::shared_ptr<named_t>> owners;
    // Finds a node by name or makes it, so an added node that is later named as caller is the same
    // object. The owners vector keeps it alive for the walk.
    auto node = [&](const std::string& name) {
      for (auto& o : owners)
        if (o->name == name) return o;
      owners.push_back(std::make_shared<named_t>(name, 0, &log));
      return owners.back();
    };
    for (const char* name : {"a", "b", "c"}) c.add(node(name));
    for (const auto& [caller, added] : test.adds) {
      auto late = node(added);
      // late is captured by value because the local ends with this loop pass, long before the
      // callback runs.
      node(caller)->during = [&c, late] { c.add(late); };
    }
    c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
    EXPECT_EQ(log, test.seen);
  }
}

TEST(NodeContainer, NestedWalksUnlinkOnlyAtTheOutermost) {
  std::vector<std::string> log;
  container_t c;
  auto a = std::make_shared<named_t>("a", 0, &log);
  auto b = std::make_shared<named_t>("b", 0, &log);
  c.add(a);
  c.add(b);
  size_t inner_entries = 0;
  a->during = [&] {
    // The entry of b is dead from here on. The inner walk meets it but must leave it linked, since
    // the outer walk is still standing in the list. The inner count is therefore 2, and 1 once the
    // outer walk has ended.
    b.reset();
    c.walk([](plovik::advancer::node_t&) {});
    inner_entries = c.entry_count();
  };
  c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(inner_entries, 2u);
  EXPECT_EQ(c.entry_count(), 1u);
}

TEST(NodeContainer, ClearDuringAWalkStopsFurtherCalls) {
  std::vector<std::string> log;
  container_t c;
  auto a = std::make_shared<named_t>("a", 0, &log);
  auto b = std::make_shared<named_t>("b", 0, &log);
  c.add(a);
  c.add(b);
  // b is still owned by the test, so its absence from the log comes from the clear and not from
  // its death.
  a->during = [&] { c.clear(); };
  c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(c.entry_count(), 0u);
}

// A node whose last owner goes during its own call, in each way a node can
// lose it: it lives until its call returns, dies right then, and the walk
// leaves every other count as it found it.
struct mortal_t : plovik::advancer::node_t {
  explicit mortal_t(std::vector<std::string>* log) : log(log) {}
  // Marks the moment of destruction in the log, so its place relative to "returns" and to the next
  // node can be checked.
  ~mortal_t() override { log->push_back("gone"); }
  void advance(const state_t&) override {
    // Called without a check for empty, so each test must set the callback before the node is
    // advanced.
    during();
    log->push_back(name + " returns");  // reads a member after the release
  }
  std::vector<std::string>* log;
  std::string name = "n";
  // Lives inside the node, so a node destroyed during its own call would take the running function
  // object with it.
  std::function<void()> during;
};

// Lets a test drop the child indirectly, by destroying its owner.
struct parent_t {
  std::shared_ptr<mortal_t> child;
};

TEST(NodeContainer, NodeLosingItsLastOwnerMidCallLivesUntilItReturns) {
  enum class way_t { self, parent, both_walks };
  for (way_t way : {way_t::self, way_t::parent, way_t::both_walks}) {
    SCOPED_TRACE(static_cast<int>(way));
    std::vector<std::string> log;
    container_t c;
    auto parent = std::make_unique<parent_t>();
    parent->child = std::make_shared<mortal_t>(&log);
    auto other = std::make_shared<named_t>("other", 1, &log);
    std::weak_ptr<mortal_t> watch = parent->child;
    c.add(parent->child);
    c.add(other);
    switch (way) {
      case way_t::self:
        parent->child->during = [&] { parent->child.reset(); };
        break;
      case way_t::parent:
        // Destroys the parent, and with it the last owning pointer to the node whose callback is
        // running.
        parent->child->during = [&] { parent.reset(); };
        break;
      case way_t::both_walks:  // released inside a nested walk of the same list
        parent->child->during = [&] {
          // The inner walk does not call advance, otherwise the child would enter its own callback
          // again without end. The parent goes when the inner walk reaches `other`, while the
          // outer walk is still inside the call of the child.
          c.walk([&](plovik::advancer::node_t& n) {
            if (&n == other.get()) parent.reset();
          });
        };
        break;
    }
    c.walk([](plovik::advancer::node_t& n) { n.advance(state_t{}); });
    // "gone" stands before "other": the node is let go as soon as its call returns, not at the end
    // of the walk.
    EXPECT_EQ(log, (std::vector<std::string>{"n returns", "gone", "other"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(other.use_count(), 1) << "the walk keeps no reference";
  }
}

TEST(NodeContainer, OwningEntryEmptiedMidCallLivesUntilItReturns) {
  std::vector<std::string> log;
  // The entries are shared pointers here, so this list owns its nodes, unlike the lists above.
  plovik::ptr_container::container_t<std::shared_ptr<mortal_t>> owning;
  auto node = std::make_shared<mortal_t>(&log);
  std::weak_ptr<mortal_t> watch = node;
  owning.add(node);
  // The pointer is looked up through `watch` because `node` is null by the time this runs.
  // Capturing the shared pointer by value would make the node own itself and never die.
  node->during = [&] { owning.empty_entries_of(watch.lock().get()); };
  node.reset();
  owning.walk([](mortal_t& n) { n.advance(state_t{}); });
  EXPECT_EQ(log, (std::vector<std::string>{"n returns", "gone"}));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(owning.entry_count(), 1u) << "emptied during its own call: dropped by the next walk";
  owning.walk([](mortal_t&) {});
  EXPECT_EQ(owning.entry_count(), 0u);
}

// ---------------------------------------------------------------- owned lists

struct ending_t : plovik::suicider::node_t, plovik::suicider::has_on_suicide {
  explicit ending_t(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  ~ending_t() override { log->push_back(name + " gone"); }
  // by_owner tells the two endings apart: false when the node ends itself, true when its list is
  // cleared.
  void on_suicide(bool by_owner) override { log->push_back(name + (by_owner ? " by owner" : " by itself")); }
  std::vector<std::string>* log;
  std::string name;
};

TEST(OwnedList, SuicideTellsThenDestroys) {
  std::vector<std::string> log;
  plovik::suicider::owned_list_t list;
  auto node = std::make_shared<ending_t>(&log, "n");
  list.adopt(node);
  // After the reset the list is the only owner, so the node is reached through a raw pointer,
  // which dangles once suicide() has returned.
  ending_t* raw = node.get();
  node.reset();
  EXPECT_TRUE(raw->suicide());
  EXPECT_EQ(log, (std::vector<std::string>{"n by itself", "n gone"}));
  EXPECT_TRUE(list.empty());
}

TEST(OwnedList, SuicideWithoutOwnerFails) {
  std::vector<std::string> log;
  auto node = std::make_shared<ending_t>(&log, "n");
  EXPECT_FALSE(node->suicide());
  EXPECT_FALSE(plovik::suicider::suicide(nullptr));
  // Checked while `node` still owns the object. Its destruction would add a line, so an empty log
  // means on_suicide was not called.
  EXPECT_TRUE(log.empty());
}

TEST(OwnedList, AdoptTwiceKeepsOneEntryAndMovingKeepsTheNode) {
  // Declared before the lists so that it outlives them: `second` still holds the node when the
  // test ends, and the node's destructor writes here.
  std::vector<std::string> log;
  plovik::suicider::owned_list_t first, second;
  auto node = std::make_shared<ending_t>(&log, "n");
  first.adopt(node);
  first.adopt(node);
  EXPECT_EQ(first.size(), 1u);
  std::weak_ptr<ending_t> watch = node;
  // Adopting into another list takes the node out of the first one and redirects its owner
  // pointer.
  second.adopt(node);
  node.reset();
  // A fatal check, since the locked pointer is dereferenced below.
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(first.size(), 0u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(watch.lock()->owner, &second);
  EXPECT_TRUE(log.empty()) << "a move tells nothing";
}

TEST(OwnedList, ClearTellsNewestFirstAndReleasesLateAdditions) {
  std::vector<std::string> log;
  auto list = std::make_unique<plovik::suicider::owned_list_t>();
  auto a = std::make_shared<ending_t>(&log, "a");
  auto b = std::make_shared<ending_t>(&log, "b");
  list->adopt(a);
  list->adopt(b);
  // With both local owners gone, the destruction happens inside clear().
  a.reset();
  b.reset();
  list->clear();
  // Each node is told and destroyed before the next one is told, starting with the last adopted.
  EXPECT_EQ(log, (std::vector<std::string>{"b by owner", "b gone", "a by owner", "a gone"}));
}

}  // namespace
