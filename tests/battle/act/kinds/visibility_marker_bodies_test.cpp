/*
 * Checks which commands the hide, show and marker orders make and whether later orders wait for
 * them. Hiding and showing hand back the chain point and so run beside the chain, while the marker
 * orders yield a node of their own that the next order follows. A log line pushed after the
 * yielded node makes that visible as a separate wave.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/kinds/kinds_fixture.h"

namespace visibility_marker_bodies_test {

using namespace kinds_fixture;

// ---- hide_t, show_t, hides_t ----

TEST_F(KindsTest, HideAndShowRequestsAreBoundToTheObjectAndRunBesideTheChain) {
  const auto object = std::make_shared<int>(0);
  act::hide_t hide(act::synced(4), 4, object, true, false, 3);
  EXPECT_EQ(play(hide), after_);
  act::show_t show(act::synced(4), 4, object, false, true, -2);
  EXPECT_EQ(play(show), after_);
  EXPECT_EQ(waves(), (std::vector<std::string>{"hide_actor show_actor"}));
  EXPECT_EQ(calls("hide_actor"), std::vector<std::string>{"4, live, true, false, 3"});
  EXPECT_EQ(calls("show_actor"), std::vector<std::string>{"4, live, false, true, -2"});
}

TEST_F(KindsTest, HidingSeveralSkipsTheObjectsAlreadyGone) {
  const auto first = std::make_shared<int>(1);
  const auto third = std::make_shared<int>(3);
  // The temporary shared pointer is the sole owner of this object, which dies at the end of the
  // statement, so gone is already expired when the order is built. The locals first and third keep
  // theirs alive.
  std::weak_ptr<void> gone = std::make_shared<int>(2);
  act::hides_t order(act::plain(), {{11, first}, {12, gone}, {13, third}}, true);
  EXPECT_EQ(play(order), after_);
  EXPECT_EQ(waves(), (std::vector<std::string>{"hide_actor hide_actor"}));
  EXPECT_EQ(calls("hide_actor"),
            (std::vector<std::string>{"11, live, true, false, -1", "13, live, true, false, -1"}));
}

// ---- marker_t, marker_blind_t, upd_marker_t ----

TEST_F(KindsTest, MarkersContinueTheUnitsChain) {
  act::marker_t mark(act::chained(4), {4, 9});
  const node_ptr marked = play(mark);
  act::marker_blind_t blind(act::chained(4), true);
  // play() would hang this order on the chain point again, so the body is called directly with the
  // node that the marker order yielded.
  const node_ptr blinded = act::body(blind, screen_, marked);
  plovik::driver::push(blinded, screen_.log("next"));
  EXPECT_EQ(waves(), (std::vector<std::string>{"marker", "marker_blind", "log"}));
  EXPECT_EQ(calls("marker"), std::vector<std::string>{"[4 9]"});
  EXPECT_EQ(calls("marker_blind"), std::vector<std::string>{"true"});
}

TEST_F(KindsTest, AMarkerUpdateAppliesItsMaskFirstOnlyWhenAsked) {
  struct case_t {
    uint8_t apply;
    std::vector<std::string> waves;
    std::vector<std::string> masks;
  };
  const std::vector<case_t> cases = {
      {1, {"set_marker_visible", "update_marker", "log"}, {"5"}},
      {0, {"update_marker", "log"}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(int{c.apply});
    restart();
    act::upd_marker_t order(act::synced(), 5);
    // The flag is set on the finished order, before the body reads it.
    order.apply = c.apply;
    const node_ptr yielded = play(order);
    // The update is what the chain goes on after.
    plovik::driver::push(yielded, screen_.log("next"));
    // Had the order yielded the mask command instead of the update, the log would start together
    // with the update and the last wave would read "update_marker log".
    EXPECT_EQ(waves(), c.waves);
    EXPECT_EQ(calls("set_marker_visible"), c.masks);
  }
}

}  // namespace visibility_marker_bodies_test
