// Traps, zones and items entering the floor: codes, the visibility flag, the
// cache of 1014 cells, the appraisal of dropped items, the queues their
// figures go to and the fall of a dropped item.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/driver/driver.h"
#include "floor_objects_fixture.h"

namespace floor_objects_test {

using namespace floor_objects_fixture;
using plovik::battle::entry_t;

// The tests put objects on the floor through add_trap and drop_item, then check the returned
// object, mode_->lowers and the commands in screen_->records. A command is recorded when it is
// requested, but its queue stays 0 until it starts, so tests about timing move the screen on with
// advance and finish_all before they look. Resetting intro_hold puts the floor in play, which
// changes the queue a figure goes to.
TEST_F(FloorObjectsTest, TrapCodesComeFromTheCallerOrTheRecord) {
  struct case_t {
    int32_t code;
    // A code of 0 falls back to the record's 77, while 5 and even the negative -3 are kept as
    // given.
    int32_t expected;
  } const cases[] = {{0, kRecordCode}, {5, 5}, {-3, -3}};
  for (const case_t& c : cases) {
    const auto object = mode_->add_trap(record(kCodedTrap), {3, 4}, c.code, 0, {}, false);
    const auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object);
    ASSERT_NE(trap, nullptr) << c.code;
    EXPECT_EQ(trap->no, c.expected) << c.code;
    EXPECT_EQ(trap->corner(), (grid_point_t{3, 4}));
  }
  // All three traps went to the cell {3, 4}: add_trap neither refuses a taken cell nor replaces
  // what lies there.
  EXPECT_EQ(mode_->lowers.size(), 3u);
}

TEST_F(FloorObjectsTest, TheVisibilityArgumentSetsTheFlagOnlyThroughByte71) {
  struct case_t {
    int32_t race;
    int32_t visibility;
    // A trap shows when its record has the bit and the argument is 0 or below; 1 hides it. Without
    // the bit no argument here makes it show.
    bool shows;
  } const cases[] = {
      {kCodedTrap, -1, false},       {kCodedTrap, 0, false},        {kCodedTrap, 1, false},
      {kCodedVisibleTrap, -1, true}, {kCodedVisibleTrap, -7, true}, {kCodedVisibleTrap, 0, true},
      {kCodedVisibleTrap, 1, false},
  };
  for (const case_t& c : cases) {
    const auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(
        mode_->add_trap(record(c.race), {2, 2}, 0, c.visibility, {}, false));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->ext, c.shows) << std::hex << c.race << std::dec << " visibility " << c.visibility;
  }
}

TEST_F(FloorObjectsTest, RecordKindsDecideTheObjectMadeAndItemsAreRefused) {
  for (int32_t kind = 6; kind <= 11; ++kind) {
    EXPECT_EQ(mode_->add_trap(record(item_race(kind)), {2, 2}, 0, 0, {}, false), nullptr) << kind;
  }
  EXPECT_EQ(mode_->add_trap(data::unit_record_t(), {2, 2}, 0, 0, {}, false), nullptr);
  // A refusal leaves no object and no screen command behind. This has to be checked before the
  // accepted races below fill the floor.
  EXPECT_TRUE(mode_->lowers.empty());
  EXPECT_TRUE(screen_->records.empty());

  for (int32_t race : {kZone4, kZone5, kTrap}) {
    const auto object = mode_->add_trap(record(race), {2, 3}, 0, 0, {}, false);
    EXPECT_NE(std::dynamic_pointer_cast<unit::ltrap_t>(object), nullptr) << std::hex << race;
  }
  // These records are accepted too, but become some other floor object than a trap.
  for (int32_t race : {kOddKind, kHighKind, kEnemy}) {
    const auto object = mode_->add_trap(record(race), {2, 3}, 0, -1, {}, false);
    ASSERT_NE(object, nullptr) << std::hex << race;
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(object), nullptr) << std::hex << race;
  }
  EXPECT_EQ(mode_->lowers.size(), 6u);
  // Ids come from the battle's one counter, one each.
  std::set<unit::unit_id_t> ids;
  // The set drops duplicates, so six entries mean six different ids.
  for (const auto& entry : mode_->lowers.entries()) ids.insert(entry.object->id());
  EXPECT_EQ(ids.size(), 6u);
}

TEST_F(FloorObjectsTest, An1014ObjectDropsTheCachedCells) {
  mode_->get_object_cells();
  // Without a filled cache the null check at the end would prove nothing.
  ASSERT_NE(mode_->object_cells, nullptr);
  mode_->add_trap(record(kStopBlock), {4, 4}, 0, 0, {}, false);
  mode_->add_trap(record(kTrap), {4, 5}, 0, 0, {}, false);
  // The first two objects leave the cache alone, so the loss below is down to the last one.
  EXPECT_NE(mode_->object_cells, nullptr);
  mode_->add_trap(record(kStopObject), {4, 6}, 0, 0, {}, false);
  EXPECT_EQ(mode_->object_cells, nullptr);
}

TEST_F(FloorObjectsTest, DroppedItemsTakeTheRunsAppraisal) {
  // Kinds 6 and 7 are identified in the run and kind 10 is not; kind 11 gets no entry on purpose,
  // for the case without a decision.
  data::dungeon().touch().appraisal.states[item_race(6)] = data::lazy_state_map_t::kIdentified;
  data::dungeon().touch().appraisal.states[item_race(10)] = data::lazy_state_map_t::kUnidentified;
  data::dungeon().touch().appraisal.states[item_race(7)] = data::lazy_state_map_t::kIdentified;
  struct case_t {
    int32_t race;
    int identified;  // as item_t takes it
    bool appraise;
    bool known;  // the floor item is identified
  } const cases[] = {
      {item_race(6), 1, true, true},    // identified kind: known on the floor
      {item_race(6), 1, false, false},  // no appraisal asked
      {item_race(10), 1, true, false},  // the run holds the kind unidentified
      {item_race(11), 1, true, false},  // the run holds no decision
      {item_race(7), 1, true, false},   // equipment keeps its own bits
      {item_race(6), 2, true, true},
  };
  for (const case_t& c : cases) {
    const data::item_t item(record(c.race), c.identified);
    const entry_t entry = mode_->drop_item(record(c.race), {5, 5}, item, {}, c.appraise);
    const auto lying = std::dynamic_pointer_cast<unit::litem_t>(entry.object);
    ASSERT_NE(lying, nullptr);
    EXPECT_NE(entry.node, nullptr);
    EXPECT_EQ(lying->item.peek_identified(), c.known) << std::hex << c.race << std::dec << " " << c.appraise;
    // Kind 7 is identified in the run as well, yet the dropped piece must keep exactly the flags
    // it came with.
    if (item.is_equipment()) {
      EXPECT_EQ(lying->item.flags, item.flags);
    }
  }
  EXPECT_EQ(mode_->drop_item(data::unit_record_t(), {5, 5}, data::item_t(), {}, true).object, nullptr);
  // Every case dropped onto the same cell and made its own object, and the empty record added
  // none.
  EXPECT_EQ(mode_->lowers.size(), std::size(cases));
}

TEST_F(FloorObjectsTest, FiguresGoToTheQueueTheFloorsStateAsks) {
  // Before the floor runs: the first queue, at once.
  mode_->add_trap(record(kTrap), {2, 2}, 0, 0, {}, true);
  screen_->advance();
  ASSERT_NE(find("make_actor"), nullptr);
  EXPECT_EQ(find("make_actor")->queue, 'a');
  screen_->finish_all();
  // Clearing the records lets the search below see only the figures made in play.
  screen_->records.clear();

  // In play: a trap on its own queue starts beside a busy first queue; an
  // item waits behind it.
  mode_->intro_hold.reset();
  // This wait keeps the first queue busy, so a figure sent there cannot start yet.
  plovik::driver::push(screen_->driver_a(), screen_->wait_time(1.0));
  screen_->advance();
  mode_->add_trap(record(kTrap), {2, 3}, 0, 0, {}, true);
  mode_->drop_item(record(item_race(6)), {2, 4}, data::item_t(record(item_race(6)), 2), {}, false);
  screen_->advance();
  // Pointers rather than copies, so the second figure's queue can be read again once finish_all
  // has let it start.
  std::vector<const battle_screen_double_t::record_t*> figures;
  for (const auto& r : screen_->records)
    if (r.name == "make_actor") figures.push_back(&r);
  // The trap comes first because records stand in the order of the requests, not of the starts.
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0]->queue, 'b');
  EXPECT_EQ(figures[1]->queue, 0);  // behind the wait
  screen_->finish_all();
  EXPECT_EQ(figures[1]->queue, 'a');
}

TEST_F(FloorObjectsTest, AnAfterNodeHidesTheFigureAndIsWatched) {
  const auto after = screen_->wait_time(2.0);
  const auto trap = mode_->add_trap(record(kTrap), {2, 2}, 0, 0, after, false);
  const entry_t item =
      mode_->drop_item(record(item_race(6)), {2, 3}, data::item_t(record(item_race(6)), 2), after, false);
  const std::vector<std::string> hidden = {std::to_string(trap->id()), std::to_string(item.object->id())};
  size_t hides = 0, watches = 0;
  for (const auto& r : screen_->records) {
    for (const std::string& id : hidden) {
      // The comma keeps one id from matching a longer one: "1," is no prefix of "12, live". Asking
      // rfind from position 0 tests the start of the text only.
      if (r.arguments.rfind(id + ",", 0) != 0) continue;
      // A comparison adds 1 or 0, so the total of 2 stands for one hide for each of the two
      // objects.
      hides += r.name == "hide_actor" && r.arguments == id + ", live, true, false, -1";
      watches += r.name == "watch_from_actor";
    }
  }
  EXPECT_EQ(hides, 2u);
  EXPECT_EQ(watches, 2u);

  screen_->finish_all();
  screen_->records.clear();
  // The contrast: with no node to wait for, the figure is neither hidden nor watched.
  mode_->add_trap(record(kTrap), {2, 4}, 0, 0, {}, false);
  EXPECT_EQ(count("hide_actor"), 0u);
  EXPECT_EQ(count("watch_from_actor"), 0u);
}

TEST_F(FloorObjectsTest, AFallWithoutDelayStillWaitsForBothNodes) {
  mode_->intro_hold.reset();
  const entry_t item =
      mode_->drop_item(record(item_race(6)), {3, 3}, data::item_t(record(item_race(6)), 2), {}, false);
  auto& object = static_cast<unit::lower_t&>(*item.object);
  // Each case holds one of the two nodes open (a bare node ends only when told).
  for (const bool hold_watched : {false, true}) {
    SCOPED_TRACE(hold_watched ? "the watched node runs" : "the node runs");
    screen_->finish_all();
    // The records are not cleared between the two rounds, so this index keeps the second round
    // from finding the commands of the first.
    const size_t from = screen_->records.size();
    // held stays open until end() is called on it, while other is a timed wait that run() can
    // finish.
    const auto held = std::make_shared<plovik::driver::node_t>();
    plovik::driver::push(screen_->driver_a(), held);
    const auto other = plovik::driver::push(screen_->driver_a(), screen_->wait_time(0.5));
    mode_->drop_fall(hold_watched ? other : held, object, hold_watched ? held : other, 0.0);
    const auto find_new = [&](const std::string& name) -> const battle_screen_double_t::record_t* {
      for (size_t i = from; i < screen_->records.size(); ++i)
        if (screen_->records[i].name == name) return &screen_->records[i];
      return nullptr;
    };
    // A queue of 0 means the command was requested but still waits, so being recorded is not
    // enough.
    const auto started = [&](const std::string& name) {
      const auto* r = find_new(name);
      return r && r->queue != 0;
    };
    // Finishing one command only lets the next one start, so a chain needs several rounds of
    // starting and finishing.
    const auto run = [&] {
      for (int round = 0; round < 8; ++round) {
        screen_->advance();
        screen_->finish_started();
      }
    };
    run();
    // Setting the height waits for the first node alone: it has started when the watched node is
    // the one held, and not when the first node is.
    EXPECT_EQ(started("set_actor_height"), hold_watched);
    // The fall needs both nodes, so holding either one keeps it back.
    EXPECT_FALSE(started("subside"));
    held->end();
    run();
    ASSERT_TRUE(started("subside"));
    EXPECT_EQ(find_new("subside")->queue, 'b');
    EXPECT_EQ(find_new("subside")->arguments, std::to_string(object.id()) + ", 1");
    EXPECT_EQ(find_new("set_actor_height")->arguments, std::to_string(object.id()) + ", 2");
    // The second queue: both waits, the delay, then the fall.
    std::vector<std::string> second;
    size_t watches = 0;
    for (size_t i = from; i < screen_->records.size(); ++i) {
      const auto& r = screen_->records[i];
      if (r.queue == 'b') second.push_back(r.name + "(" + r.arguments + ")");
      // The watches are counted over all queues, since the list for queue b below does not contain
      // them.
      watches += r.name == "wait_watch";
    }
    // A delay of 0 is still queued as a wait of its own before the fall.
    EXPECT_EQ(second,
              (std::vector<std::string>{"wait_time(0)", "subside(" + std::to_string(object.id()) + ", 1)"}));
    EXPECT_EQ(watches, 2u);
  }

  screen_->finish_all();
  screen_->records.clear();
  // With no first node, drop_fall requests nothing at all.
  mode_->drop_fall(nullptr, object, item.node, 0.0);
  EXPECT_TRUE(screen_->records.empty());
}

}  // namespace floor_objects_test
