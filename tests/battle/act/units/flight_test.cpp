// A thrown item's figure: lifted at the release, flown to the target (in an
// arc that grows it with its height when thrown high), then lowered onto its
// landing cell or erased; the flight's reference and the growing's token are
// let go once their commands have run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/units/compose.h"
#include "units_fixture.h"

namespace flight_test {

using namespace units_fixture;

// Runs act::compose_flight over a table of throws and compares the recorded commands, as wave
// strings, with a list built from the same case. The screen double keeps a weak watch on the token
// handed to hiscale, and the test keeps another on the flight's held reference. Both are checked
// twice: after composing, when the commands must own them, and after waves() has run the commands,
// when both must be gone.
class FlightScreen : public speaking_screen_t {
 public:
  command_t hiscale(unit_id_t id, std::weak_ptr<void> watched, float reference_height, float scale) override {
    // Copied before the call, because std::move leaves the parameter empty.
    scaled = watched;
    return speaking_screen_t::hiscale(id, std::move(watched), reference_height, scale);
  }
  std::weak_ptr<void> scaled;
};

class Flight : public UnitsTest {
 protected:
  FlightScreen screen;
};

struct case_t {
  const char* name;
  float height;
  plovik::horizontal_t<int> target;
  // Goes into flight.duration and comes out as toss's last argument, 1 or 0.5. It is not in
  // seconds: those come from times.flight, 0.75.
  double end_fraction;
  int32_t gone;
  std::vector<std::string> after_fly;  // the commands chained after the fly
  const char* scale;                   // hiscale's arguments, or null
  bool tossed;
};

// The growing depends on direction as well as height: at height 2, four cells across give 1.125,
// four along the depth 1.5, and two of each 1.3125, halfway between.
TEST_F(Flight, TheFigureIsLiftedFlownAndLaidDown) {
  // From (2 1); the item is figure 900; flight 0.75 s from release 0.5.
  const case_t cases[] = {
      {"across the screen",
       2.0f,
       {6, 1},
       1.0,
       act::flight_t::kLanded,
       {"4 place_actor(900, (6 3))"},
       "900, live, 2, 1.125",
       true},
      {"along the depth",
       2.0f,
       {2, 5},
       1.0,
       act::flight_t::kLanded,
       {"4 place_actor(900, (6 3))"},
       "900, live, 2, 1.5",
       true},
      {"diagonal",
       2.0f,
       {4, 3},
       1.0,
       act::flight_t::kLanded,
       {"4 place_actor(900, (6 3))"},
       "900, live, 2, 1.3125",
       true},
      {"onto the own cell",
       2.0f,
       {2, 1},
       1.0,
       act::flight_t::kLanded,
       {"4 place_actor(900, (6 3))"},
       nullptr,
       true},
      {"short arc",
       2.0f,
       {6, 1},
       0.5,
       act::flight_t::kLanded,
       {"4 subside(900, 1)", "5 place_actor(900, (6 3))"},
       "900, live, 2, 1.125",
       true},
      {"flat",
       0.01f,
       {6, 1},
       1.0,
       act::flight_t::kLanded,
       {"4 subside(900, 1)", "5 place_actor(900, (6 3))"},
       nullptr,
       false},
      {"hit a unit",
       2.0f,
       {6, 1},
       1.0,
       act::flight_t::kHitUnit,
       {"4 erase_actor(900)"},
       "900, live, 2, 1.125",
       true},
  };
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_action(screen, *user);
    act::flight_t flight;
    flight.item = 900;
    flight.start = {2, 1};
    flight.target = c.target;
    // Differs from every target in the table, so place_actor at (6 3) proves that the landing cell
    // is used and not the target.
    flight.landing = {6, 3};
    flight.height = c.height;
    flight.duration = c.end_fraction;
    flight.gone = c.gone;
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> held_watch = held;
    flight.held = std::move(held);
    // An empty watch counts as expired, so a case without hiscale is not judged on the token of
    // the case before.
    screen.scaled.reset();
    const size_t from = screen.records.size();

    act::compose_flight(flight, screen, timeline(), times);
    EXPECT_FALSE(flight.held) << "the commands hold the reference now";
    EXPECT_FALSE(held_watch.expired());
    const std::weak_ptr<void> scaled = screen.scaled;
    EXPECT_EQ(scaled.expired(), c.scale == nullptr) << "the growing lasts while the token lives";

    std::vector<std::string> expected{"0 wait_time(0.5)", "1 set_actor_height(900, 3)", "2 callback(set)"};
    if (c.scale) expected.push_back(std::string("3 hiscale(") + c.scale + ")");
    if (c.tossed)
      expected.push_back("3 toss(900, " + std::to_string(c.height).substr(0, 1) + ", 0.75, " +
                         (c.end_fraction == 1.0 ? "1" : "0.5") + ")");
    expected.push_back("3 fly(900, (" + std::to_string(c.target.x) + " " + std::to_string(c.target.y) +
                       "), 0.75)");
    expected.insert(expected.end(), c.after_fly.begin(), c.after_fly.end());
    // The fly runs in wave 3 and each command after it takes a wave of its own, so the short arc's
    // two put the closing callback in wave 6.
    const std::string last = std::to_string(4 + static_cast<int>(c.after_fly.size()));
    expected.push_back(last + " callback(" + (c.scale ? "set" : "null") + ")");
    EXPECT_EQ(waves(screen, from), expected);
    EXPECT_TRUE(held_watch.expired()) << "dropped once the figure was lifted";
    EXPECT_TRUE(scaled.expired()) << "the growing ends with the flight";
  }
}

}  // namespace flight_test
