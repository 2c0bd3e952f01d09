// The cockpit from the player unit, the MP figure, the valet panels and the
// choice of the follow-up valet.
#include <cfloat>

#include "battle/unit/player_points.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "floor_start_fixture.h"

namespace cockpit_test {

using namespace floor_start_fixture;
namespace unit = plovik::battle::unit;

class CockpitTest : public FloorStartTest {
 protected:
  void SetUp() override {
    FloorStartTest::SetUp();
    // Configuration 3 is the upper limit for TP. SetUp gives the player 9, so a 4 in the cockpit
    // shows that the limit was applied.
    set_config({{3, 4}});
    // The player of the base fixture is replaced, so that the unit under test is made after the
    // configuration was set.
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    data::set_ivalue(data::kMaxMp, 5);
    unit::set_player_mp(3);
    unit::set_player_tp(9);
    unit::set_player_dp(0);
  }
  // Names of the records on one queue, in the order they were made.
  std::vector<std::string> on_queue(char queue) const {
    std::vector<std::string> out;
    for (const auto& r : screen_->records)
      if (r.queue == queue) out.push_back(r.name + (r.arguments.empty() ? "" : " " + r.arguments));
    return out;
  }
};

TEST_F(CockpitTest, AnMpThatRoseShowsOneLessAndFlashesThePipAfterAQuarterSecond) {
  // Makes the refresh show 3 - 1 = 2 first and bring the real 3 a quarter second later on the
  // second queue. The refresh clears the flag, so the next one does not flash again.
  mode_->mp_rose = true;
  mode_->floor->state_word = 0x00010003;  // floor 3
  mode_->floor->record = {};
  mode_->general->word(1) = 0x21;
  mode_->general->recompute();
  mode_->refresh_cockpit(player_);
  EXPECT_FALSE(mode_->mp_rose);
  const auto* setup = find("setup_cockpit");
  ASSERT_NE(setup, nullptr);
  const std::string max_hp = std::to_string(static_cast<int32_t>(player_->max_hp()));
  // {HP (never wounded: full), MP shown, TP within config 3, DP}, the maxima,
  // floor 3 and no floor record.
  EXPECT_EQ(setup->arguments, std::to_string(kPlayerRace) + ", " + std::to_string(player_->level()) + ", [" +
                                  max_hp + " 2 4 0], [" + max_hp + " 5 4 0], 3, [0 0 0 0]");
  screen_->finish_all();
  // The flash names pip 2, the MP figure less one, and comes after change_mp has put the new
  // figure there.
  EXPECT_EQ(on_queue('b'), (std::vector<std::string>{"wait_time 0.25", "change_mp 3, 5", "mp_flash 2",
                                                     "play_se \"sc299\", 1"}));
  const auto first = on_queue('a');
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0], "set_marker_visible " + std::to_string(mode_->general->combined()));
  EXPECT_EQ(first[1], "update_marker");
  // The valet panels follow at once: no party, so the DP figure and the refresh.
  EXPECT_NE(find("update_valet"), nullptr);
}

TEST_F(CockpitTest, AnMpThatDidNotRiseIsShownAsItIsWithoutAFlash) {
  mode_->refresh_cockpit(player_);
  // The searched part is MP 3, TP 4 and DP 0 at the end of the first list. HP is left out, as it
  // does not matter here.
  EXPECT_NE(arguments("setup_cockpit").find(" 3 4 0]"), std::string::npos) << arguments("setup_cockpit");
  screen_->finish_all();
  EXPECT_TRUE(on_queue('b').empty());
  EXPECT_EQ(find("mp_flash"), nullptr);
}

TEST_F(CockpitTest, RefreshMpQueuesTheFigureAfterTheFirstQueuesTailOnlyWithAPlayer) {
  // Keeps the first queue busy, so that the new command can be seen waiting with queue 0 before it
  // moves to 'a'.
  hold_screen();
  mode_->refresh_mp();
  const auto* change = find("change_mp");
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->arguments, "3, 5");
  EXPECT_EQ(change->queue, 0) << "waits for what the first queue holds";
  finish_orders();
  EXPECT_EQ(find("change_mp")->queue, 'a');

  remove_player();
  const size_t before = screen_->records.size();
  mode_->refresh_mp();
  EXPECT_EQ(screen_->records.size(), before);
}

// ---- Valet panels ----

TEST_F(CockpitTest, AnEmptyPartyShowsTheDpWithAPlayerAndNothingWithout) {
  const size_t start = screen_->records.size();
  // The driver passed in decides the queue: with driver_b the DP change lands on 'b'.
  mode_->refresh_valet_panels(screen_->driver_b(), false);
  screen_->finish_all();
  EXPECT_EQ(names_from(start), (std::vector<std::string>{"change_dp", "callback", "update_valet"}));
  EXPECT_EQ(find("change_dp")->queue, 'b');

  const size_t before = screen_->records.size();
  remove_player();
  mode_->refresh_valet_panels(screen_->driver_a(), true);
  screen_->finish_all();
  // Without a player not even update_valet is recorded, so the call has no effect on the screen.
  EXPECT_EQ(screen_->records.size(), before);
}

TEST_F(CockpitTest, ASoloFloorHasNoValetPanels) {
  data::add_valet(kValets[0]);
  data::party_for_write() = {kValets[0]};
  // The party holds a real valet, so the floor flag alone accounts for the missing panels and for
  // the unit reference left empty.
  data::floor_context().floor_flag = true;
  const size_t before = screen_->records.size();
  mode_->refresh_valet_panels(screen_->driver_a(), true);
  screen_->finish_all();
  EXPECT_EQ(screen_->records.size(), before);
  EXPECT_FALSE(data::has_unit_ref(data::dung2_unit_ref())) << "no follow-up valet is chosen";
}

TEST_F(CockpitTest, EachPartyValetGetsItsPanelFromTheFloorOrFromTheStoredRecord) {
  const int32_t on_floor = kValets[0], wounded = kValets[1], follow = kValets[2];
  for (int32_t id : {on_floor, wounded, follow}) ASSERT_TRUE(data::add_valet(id).valet);
  data::find_valet_for_write(wounded)->level = 12;
  // Four ids give three panels: the one that was not added as a valet is passed over without
  // leaving a gap.
  data::party_for_write() = {on_floor, wounded, kValets[4], follow};  // kValets[4] is no valet
  data::set_valet_hp(on_floor, 30.0);
  data::set_valet_hp(wounded, 0.5);
  const auto standing = put_valet(on_floor, {7, 6});
  // The follow-up valet's packed levels: -2 in bits 10-19, 5 in bits 0-9.
  data::unit_ref_t& ref = data::dung2_unit_ref();
  ref.id = follow;
  // Ten bits hold a signed level: 0x3FE is 1022, and 1022 - 1024 = -2. The 5 in the low bits reads
  // as it stands.
  ref.packed = static_cast<int32_t>(0x3FEu << 10 | 5u);

  mode_->refresh_valet_panels(screen_->driver_a(), true);
  screen_->finish_all();

  const auto& panels = start_screen_->panels;
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0].valet_id, on_floor);
  EXPECT_EQ(panels[0].hp, 30);
  // For a valet on the floor the maximum comes from its unit; for the one off the floor, below, it
  // is worked out from the first stat and the passives.
  EXPECT_EQ(panels[0].max_hp, static_cast<int32_t>(standing->max_hp()));
  EXPECT_EQ(panels[0].level_a, 0);
  // The packed levels belong to the follow-up valet. A valet that is not the one named gets 0 and
  // the default level.
  EXPECT_EQ(panels[0].level_b, kValetDefaultLevel);

  const double base = data::valet_first_stat(wounded);
  EXPECT_EQ(panels[1].valet_id, wounded);
  EXPECT_EQ(panels[1].level, 12);
  EXPECT_EQ(panels[1].hp, 0) << "a stored HP below 1 shows 0";
  EXPECT_EQ(panels[1].max_hp, static_cast<int32_t>(data::apply_unit_passives(base, wounded)));

  EXPECT_EQ(panels[2].valet_id, follow);
  EXPECT_EQ(panels[2].hp, static_cast<int32_t>(data::valet_first_stat(follow))) << "never wounded: full";
  EXPECT_EQ(panels[2].level_a, -2);
  EXPECT_EQ(panels[2].level_b, 5);
  for (const auto& panel : panels) EXPECT_TRUE(panel.now);

  EXPECT_EQ(ref.id, follow) << "an eligible follow-up valet is kept";
  const auto* panel = find("set_valet_panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->arguments, std::to_string(standing->id()) + ", " + std::to_string(on_floor) + ", 0");
  EXPECT_EQ(screen_->names().back(), "update_valet");
}

// ---- The follow-up valet ----

struct follow_case_t {
  const char* name;
  // The record's valet before the choice (index into kValets, -1 none).
  int32_t named;
  // Valets standing on the floor, with HP 30 (alive) or 0 (fallen).
  std::vector<std::pair<int32_t, double>> standing;
  // Stored HP of valets not on the floor (absent: never wounded).
  std::vector<std::pair<int32_t, double>> stored;
  bool solo;
  // The chosen valet (index into kValets, -1 none) and its previous id (-1: 0).
  int32_t chosen;
  int32_t previous;
};

class FollowValetTest : public CockpitTest, public ::testing::WithParamInterface<follow_case_t> {};

TEST_P(FollowValetTest, ChoosesTheFirstEligiblePartyValet) {
  const follow_case_t& c = GetParam();
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(data::add_valet(kValets[i]).valet);
  // An id that is no valet comes first, so each case also shows that the choice goes past it and
  // then on in party order.
  data::party_for_write() = {kValets[4], kValets[0], kValets[1], kValets[2]};
  // Holds the units until the end of the test, so they are still there when the choice looks at
  // the floor.
  std::vector<std::shared_ptr<unit::valet_unit_t>> kept;
  int32_t x = 7;
  for (const auto& [i, hp] : c.standing) {
    data::set_valet_hp(kValets[i], hp);
    kept.push_back(put_valet(kValets[i], {x++, 7}));
  }
  for (const auto& [i, hp] : c.stored) data::set_valet_hp(kValets[i], hp);
  data::floor_context().floor_flag = c.solo;
  data::unit_ref_t& ref = data::dung2_unit_ref();
  // All four fields get bits of their own: 3 in bits 30-31, 0x155 in 20-29, 0x2AA in 10-19 and 3
  // in 0-9. A field that was cleared or overwritten then shows.
  ref.packed = static_cast<int32_t>(0xC0000000u | 0x155u << 20 | 0x2AAu << 10 | 0x3u);
  if (c.named >= 0) ref.id = kValets[c.named];

  mode_->choose_follow_valet();

  const int32_t expected = c.chosen >= 0 ? kValets[c.chosen] : data::unit_ref_t::kNone;
  EXPECT_EQ(ref.id, expected);
  // previous is set when a named valet is replaced; where the choice keeps the name or none was
  // there, it stays 0.
  EXPECT_EQ(ref.previous, c.previous >= 0 ? kValets[c.previous] : 0);
  const auto packed = static_cast<uint32_t>(ref.packed);
  if (c.chosen >= 0 && c.chosen == c.named) {
    EXPECT_EQ(packed, 0xC0000000u | 0x155u << 20 | 0x2AAu << 10 | 0x3u) << "the record is left alone";
  } else if (c.chosen >= 0) {
    // A new choice writes the default level into the low ten bits over the 3 put there, while the
    // top two bits survive.
    EXPECT_EQ(packed & 0x3FFu, static_cast<uint32_t>(kValetDefaultLevel)) << "the default level";
    EXPECT_EQ(packed & 0xC0000000u, 0xC0000000u);
  } else {
    // The mask covers bits 10 to 29, the two fields that are emptied when nobody can follow.
    EXPECT_EQ(packed & 0x3FFFFC00u, 0u) << "only bits 0-9 and 30-31 are kept";
    EXPECT_EQ(packed & 0xC0000000u, 0xC0000000u);
  }
}

// Standing on the floor rules a valet out, alive or fallen: with 0 fallen and 1 alive there, 2 is
// chosen. An HP of 0 off the floor does not. A named valet that is still eligible stays, even with
// an earlier one free.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowValetTest,
    ::testing::Values(follow_case_t{"KeptWhileEligible", 1, {}, {}, false, 1, -1},
                      follow_case_t{"OnTheFloorAliveIsReplaced", 0, {{0, 30.0}}, {}, false, 1, 0},
                      follow_case_t{"WoundedOffTheFloorIsHealedAndChosen", -1, {}, {{0, 0.0}}, false, 0, -1},
                      follow_case_t{
                          "FallenOnTheFloorIsPassedOver", -1, {{0, 0.0}, {1, 30.0}}, {}, false, 2, -1},
                      follow_case_t{"NoneEligible", -1, {{0, 30.0}, {1, 30.0}, {2, 0.0}}, {}, false, -1, -1},
                      follow_case_t{"SoloFloorChoosesNone", -1, {}, {}, true, -1, -1}),
    [](const ::testing::TestParamInfo<follow_case_t>& info) { return std::string(info.param.name); });

TEST_F(CockpitTest, AWoundedValetChosenToFollowIsStoredAsFull) {
  ASSERT_TRUE(data::add_valet(kValets[0]).valet);
  data::party_for_write() = {kValets[0]};
  data::set_valet_hp(kValets[0], 0.0);
  mode_->choose_follow_valet();
  EXPECT_EQ(data::dung2_unit_ref().id, kValets[0]);
  // The call gives back a number and not a yes or no. DBL_MAX is the stored form of full HP, which
  // the choice wrote over the 0.0.
  EXPECT_EQ(data::is_valet_alive(kValets[0]), DBL_MAX);
}

}  // namespace cockpit_test
