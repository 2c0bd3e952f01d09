/*
 * Checks when figures are loaded, where they stand and who keeps them alive. A recording interface
 * takes the place of the real screen, and the tests compare its list of load requests after moving
 * the camp's advancers on by chosen frame times. A single figure is loaded through a waiting
 * holder, so its handle must be kept while frames run; a party row is loaded at once, without a
 * frame. Waiting times are multiples of figure_wait(), so the tests follow that value if it
 * changes.
 */
#include "camp/viewers/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <vector>

#include "../camp_fixture.h"
#include "battle/battle_screen.h"
#include "platform/d3dx9/d3dx9math.h"

namespace figures_test {

using camp_test::camp_fixture_t;
using camp_test::system_t;
using gameid::RACE_ID;
using plovik::Interface::puppet_t;

constexpr RACE_ID kNoSprite{99};

// Notes opacity changes in order, so a test can tell one change to 0 from none or several.
struct puppet_double_t : puppet_t {
  void set_opacity(double value) override { alphas.push_back(value); }
  void draw() override {}
  std::vector<double> alphas;
};

// Records every puppet asked for; races without a sprite get none.
struct screen_double_t : plovik::Interface::interface_t {
  struct load_t {
    int32_t race;
    float x, y;
    double scale;
    double opacity;
    plovik::core::core_t* core;
  };
  std::shared_ptr<puppet_t> load_puppet(plovik::core::core_t* core, int32_t race, const D3DXVECTOR2& position,
                                        double scale, double opacity) override {
    // The request is noted before a missing sprite is answered with null, so a race without one
    // still appears in `loads`.
    loads.push_back({race, position.x, position.y, scale, opacity, core});
    if (race == kNoSprite) return nullptr;
    return std::make_shared<puppet_double_t>();
  }
  std::vector<load_t> loads;
  std::vector<int32_t> races() const {
    std::vector<int32_t> r;
    for (const load_t& l : loads) r.push_back(l.race);
    return r;
  }
};

class Figures : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    plovik::Interface::install_interface(&screen);
    camp = start();
    ASSERT_NE(camp, nullptr);
  }
  void TearDown() override {
    // The installed pointer leads to a member of this fixture, so it has to be taken out before
    // the fixture goes.
    plovik::Interface::install_interface(nullptr);
    camp_fixture_t::TearDown();
  }

  // One frame of the camp's core; `running` false is a frame of a stopped scene.
  void frame(double seconds, bool running = true) {
    plovik::inputter::state_t state;
    state.running = running;
    state.advancing = running;
    state.elapsed = seconds;
    // A stopped frame still reports elapsed time, but its step is 0.
    state.step = running ? seconds : 0;
    camp->advancers->advance_all(state);
  }

  screen_double_t screen;
  system_t* camp = nullptr;
};

TEST_F(Figures, AFigureLoadsOnlyAfterTheWaitAtTheLowerRight) {
  const double wait = plovik::camp::figure_wait();
  ASSERT_GT(wait, 0.1 - 1e-12);
  std::shared_ptr<void> figure = plovik::camp::show_figure(*camp, RACE_ID{7});
  ASSERT_NE(figure, nullptr);
  // Running time reaches 0.6 waits here and 0.6 + 0.5 = 1.1 with the third frame, which is where
  // the load must come.
  frame(wait * 0.6);
  frame(wait * 0.3, false);  // a stopped frame counts for nothing
  EXPECT_TRUE(screen.loads.empty());
  frame(wait * 0.5);
  ASSERT_EQ(screen.loads.size(), 1u);
  const auto& load = screen.loads[0];
  EXPECT_EQ(load.race, 7);
  EXPECT_EQ(load.x, 1184.0f);
  EXPECT_EQ(load.y, 684.0f);
  EXPECT_EQ(load.scale, 0.4);
  EXPECT_EQ(load.opacity, 1.0);
  EXPECT_EQ(load.core, camp);
  // Loaded once: the holder no longer advances.
  frame(wait * 4);
  EXPECT_EQ(screen.loads.size(), 1u);
  // Asking again for a shown figure gives the same handle at once.
  EXPECT_EQ(plovik::camp::show_figure(*camp, RACE_ID{7}), figure);
  EXPECT_EQ(screen.loads.size(), 1u);
}

TEST_F(Figures, ACursorSweepLoadsOnlyTheFigureItStopsOn) {
  const double wait = plovik::camp::figure_wait();
  std::shared_ptr<void> page;
  // Races 3 to 5 get half a wait before the next request replaces their handle; race 6 keeps its
  // handle and reaches 0.5 + 0.6 = 1.1 waits.
  for (int32_t race : {3, 4, 5, 6}) {
    page = plovik::camp::show_figure(*camp, RACE_ID{race});  // the previous row's page goes
    frame(wait * 0.5);
  }
  EXPECT_TRUE(screen.loads.empty());
  frame(wait * 0.6);
  EXPECT_EQ(screen.races(), std::vector<int32_t>{6});
}

TEST_F(Figures, AskingAgainDuringTheWaitStartsItAgain) {
  const double wait = plovik::camp::figure_wait();
  std::shared_ptr<void> first = plovik::camp::show_figure(*camp, RACE_ID{8});
  frame(wait * 0.8);
  std::shared_ptr<void> again = plovik::camp::show_figure(*camp, RACE_ID{8});
  EXPECT_EQ(again, first);
  // By now 1.6 waits have passed since the first request but 0.8 since the second; the 0.3 below
  // makes 1.1 and brings the load.
  frame(wait * 0.8);
  EXPECT_TRUE(screen.loads.empty());
  frame(wait * 0.3);
  EXPECT_EQ(screen.races(), std::vector<int32_t>{8});
}

TEST_F(Figures, ReleasedWaitingFiguresAndRaceZeroLoadNothing) {
  const double wait = plovik::camp::figure_wait();
  EXPECT_EQ(plovik::camp::show_figure(*camp, RACE_ID{0}), nullptr);
  // The returned handle is a temporary that dies with this statement, so an expired pointer shows
  // that nothing else owns the holder.
  std::weak_ptr<void> gone = plovik::camp::show_figure(*camp, RACE_ID{9});
  EXPECT_TRUE(gone.expired());
  frame(wait * 2);
  EXPECT_TRUE(screen.loads.empty());
  // A fresh request after the release waits anew under a new handle.
  std::shared_ptr<void> fresh = plovik::camp::show_figure(*camp, RACE_ID{9});
  frame(wait * 1.01);
  EXPECT_EQ(screen.races(), std::vector<int32_t>{9});
}

// A party of fewer than three is filled up with race 1, so {12, 13} loads 12, 13, 1, while a party
// of four is not cut.
TEST_F(Figures, PartiesFillTheRowWithPlaceholders) {
  struct case_t {
    std::vector<int32_t> party;
    std::vector<int32_t> races;  // in load order
  } cases[] = {
      {{}, {1, 1, 1}},
      {{12, 13}, {12, 13, 1}},
      {{12, 13, 14}, {12, 13, 14}},
      {{12, 13, 14, 15}, {12, 13, 14, 15}},
  };
  for (const case_t& c : cases) {
    screen.loads.clear();
    std::vector<RACE_ID> party;
    for (int32_t r : c.party) party.push_back(RACE_ID{r});
    plovik::camp::figures_t figures = plovik::camp::show_party_figures(party, *camp);
    EXPECT_EQ(screen.races(), c.races);
    EXPECT_EQ(figures.size(), c.races.size());
    for (size_t i = 0; i < screen.loads.size(); ++i) {
      EXPECT_EQ(screen.loads[i].x, 512.0f + 128.0f * static_cast<float>(i));
      // The bit pattern is the float one step below 234; the comparison is exact, so writing
      // 234.0f would fail.
      EXPECT_EQ(screen.loads[i].y, std::bit_cast<float>(0x4369FFFFu));
      EXPECT_EQ(screen.loads[i].scale, 0.4);
    }
    EXPECT_EQ(figures.count(RACE_ID{1}), static_cast<size_t>(std::count(c.races.begin(), c.races.end(), 1)));
  }
}

TEST_F(Figures, HidingKeepsOneInvisibleFigurePerRace) {
  plovik::camp::figures_t figures =
      plovik::camp::show_party_figures({RACE_ID{20}, RACE_ID{20}, kNoSprite}, *camp);
  ASSERT_EQ(figures.size(), 3u);
  std::vector<std::shared_ptr<puppet_t>> made;
  for (const auto& [race, puppet] : figures)
    if (race == 20) made.push_back(puppet);
  ASSERT_EQ(made.size(), 2u);

  std::map<RACE_ID, std::shared_ptr<void>> kept;
  kept[RACE_ID{20}] = std::make_shared<int>(0);  // an older entry of the race is replaced
  plovik::camp::hide_figures(kept, figures);
  // Checked before the lookups, since operator[] adds a missing race with a null value, which
  // would look like the entry expected for kNoSprite.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[RACE_ID{20}], made[1]);
  EXPECT_EQ(kept[kNoSprite], nullptr);  // a race without a sprite has no figure
  // Both puppets of race 20 are made invisible, including the one that `kept` does not hold;
  // `made` keeps that one alive for this check.
  for (const auto& puppet : made)
    EXPECT_EQ(static_cast<puppet_double_t&>(*puppet).alphas, std::vector<double>{0.0});
}

}  // namespace
