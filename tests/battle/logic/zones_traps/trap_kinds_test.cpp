// Traps the rules lay: the rings around a non-player user, the trap
// catalogue of the configuration, the room traps of a row and of the skill's
// parameter entry, and the decisions' verdict on laying more.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "battle/unit/player_unit.h"
#include "data/queries.h"
#include "plib/pdl.h"
#include "zones_traps_fixture.h"

namespace trap_kinds_test {

using namespace zones_traps_fixture;

// An 9 x 9 room inside walls.
const std::vector<std::string_view> kWide = {"###########", "#111111111#", "#111111111#", "#111111111#",
                                             "#111111111#", "#111111111#", "#111111111#", "#111111111#",
                                             "#111111111#", "#111111111#", "###########"};
// A 3 x 3 room: only the cells next to its middle are open.
const std::vector<std::string_view> kCell = {"#####", "#111#", "#111#", "#111#", "#####"};

// Packs four signed counts into one parameter, ring 0 in the lowest byte: (0, 3, 0, 0) gives
// 0x300. Each count passes through uint8_t first, because widening a negative one directly would
// set the bits of the other rings; (-3, 0, 0, 0) gives 0xFD and nothing above it.
int32_t ring_counts(int8_t a, int8_t b, int8_t c, int8_t d) {
  return static_cast<int32_t>(uint32_t{static_cast<uint8_t>(a)} | uint32_t{static_cast<uint8_t>(b)} << 8 |
                              uint32_t{static_cast<uint8_t>(c)} << 16 |
                              uint32_t{static_cast<uint8_t>(d)} << 24);
}
// P1 carries two things: its high half is the message id, its low half a switch that only the
// verdict test at the end uses. Share k belongs to ring k; a ring without a share given keeps the
// row's default.
skill_row_t rings_row(int32_t counts, std::vector<float> shares, int32_t p1 = 0) {
  skill_row_t row = skill_row_t(0x10000590).effect(59).param(0, p1).param(1, counts);
  for (size_t k = 0; k < shares.size(); ++k) row.real(static_cast<int>(k), shares[k]);
  return row;
}

// ---- Rings ----

TEST_F(ZonesTrapsTest, TwoTrapsOnTheFirstRingFromACopyOfTheDecisionStream) {
  world(kWide);
  // From the middle of the room all eight neighbours are open, so the first ring has more cells
  // than the two traps need and the draw really chooses.
  const auto layer = enemy({5, 5});
  const auto hero = enemy({1, 1});
  logic::ai_t& log = ai(*layer);
  // Taken before the kind is made, so that a draw during construction would show up as well.
  const uint64_t stream = log.stream2.state();
  auto kind = kind_of<logic::add_trap_t>(rings_row(ring_counts(2, 0, 0, 0), {1.0f}), layer, hero);
  ASSERT_TRUE(run_before(*kind));

  const auto laid = traps();
  ASSERT_EQ(laid.size(), 2u);
  for (const auto& trap : laid) {
    EXPECT_EQ(trap->race_id(), kSpikes);
    EXPECT_EQ(chebyshev(layer->area(), {trap->corner().x, trap->corner().y}), 1);
  }
  EXPECT_NE(laid[0]->corner(), laid[1]->corner());
  EXPECT_EQ(log.stream2.state(), stream) << "the decision stream itself never moves";
  // One order covers all the traps laid by a use, however many there are.
  EXPECT_EQ(suborders<act::discard_object_t<4>>().size(), 1u);
  EXPECT_TRUE(lines<5>().empty()) << "no message without P1's high half";

  // The same stream lays the same traps again.
  const std::vector<plovik::horizontal_t<int>> first = {laid[0]->corner(), laid[1]->corner()};
  // The traps must go before the second use: their cells would no longer be bare, and the same
  // draws would then pick from a different list.
  for (const auto& trap : laid) mode_->lowers.remove(trap->id());
  auto again = kind_of<logic::add_trap_t>(rings_row(ring_counts(2, 0, 0, 0), {1.0f}), layer, hero);
  ASSERT_TRUE(run_before(*again));
  const auto relaid = traps();
  ASSERT_EQ(relaid.size(), 2u);
  // The order is compared too, since the same stream must choose the same cells in the same
  // sequence.
  EXPECT_EQ((std::vector<plovik::horizontal_t<int>>{relaid[0]->corner(), relaid[1]->corner()}), first);
}

TEST_F(ZonesTrapsTest, CellsNextToTheUserBelongToTheFirstRingThatCounts) {
  // Only the eight cells next to the user are open; ring 0 counts nothing,
  // so they fall to ring 1, which takes three of them.
  world(kCell);
  const auto layer = enemy({2, 2});
  const auto hero = enemy({1, 1});
  auto kind =
      kind_of<logic::add_trap_t>(rings_row(ring_counts(0, 3, 0, 0), {1.0f, 1.0f}, 300 << 16), layer, hero);
  ASSERT_TRUE(run_before(*kind));
  EXPECT_EQ(traps().size(), 3u);
  EXPECT_EQ(lines<5>(), std::vector<std::string>{"[ff8000]Imp[] scatters traps."});
}

TEST_F(ZonesTrapsTest, RingsKeepToOpenBareCellsAndTheirShares) {
  // The room leaves eight cells around the user, and the pit placed at (3, 3) takes one, so seven
  // is the most that can be laid; the other enemy at (1, 1) does not block its cell. In the last
  // case ring 2 takes all seven cells and lays five, and ring 3 gets none of the two left over.
  const struct {
    const char* what;
    int32_t counts;
    std::vector<float> shares;
    size_t laid;
  } cases[] = {
      {"all eight cells but the one a trap holds", ring_counts(8, 0, 0, 0), {1.0f}, 7},
      {"a count above the cells", ring_counts(100, 0, 0, 0), {1.0f}, 7},
      {"a share of 0 keeps nothing", ring_counts(8, 0, 0, 0), {0.0f}, 0},
      {"a negative count lays nothing", ring_counts(-3, 0, 0, 0), {1.0f}, 0},
      {"a later ring takes the nearer cells too", ring_counts(0, 0, 5, 5), {1.0f, 1.0f, 1.0f, 1.0f}, 5},
  };
  for (const auto& c : cases) {
    world(kCell);
    const auto layer = enemy({2, 2});
    const auto hero = enemy({1, 1});
    // This trap is placed directly and not by the rule, which is why the count below subtracts
    // one.
    ASSERT_NE(mode_->add_trap(plovik::data::find_unit_record(kPit), {3, 3}, 0, 0, {}, false), nullptr);
    auto kind = kind_of<logic::add_trap_t>(rings_row(c.counts, c.shares), layer, hero);
    // Laying nothing is not a failure: the use still succeeds and still appends its order, also
    // for a share of 0 or a negative count.
    EXPECT_TRUE(run_before(*kind)) << c.what;
    EXPECT_EQ(traps().size() - 1, c.laid) << c.what;
    EXPECT_EQ(suborders<act::discard_object_t<4>>().size(), 1u) << c.what;
    // Units and traps outlive world(), so both are emptied before the next case builds the room
    // again; a leftover trap would take a cell from it.
    mode_->units.clear();
    mode_->lowers = battle::cell_index_t();
  }
}

TEST_F(ZonesTrapsTest, AShareBelowOneDrawsForEachCell) {
  world(kWide);
  const auto layer = enemy({5, 5});
  const auto hero = enemy({1, 1});
  // Ring 0 counts nothing, so the 24 cells within two form ring 1; a half
  // share keeps some of them.
  auto kind = kind_of<logic::add_trap_t>(rings_row(ring_counts(0, 16, 0, 0), {1.0f, 0.5f}), layer, hero);
  ASSERT_TRUE(run_before(*kind));
  const auto laid = traps();
  EXPECT_GT(laid.size(), 0u);
  EXPECT_LT(laid.size(), 24u) << "the draws thinned the ring";
  // Distance 1 is as valid as 2 here, since the nearer cells went to ring 1 as well.
  for (const auto& trap : laid) EXPECT_LE(chebyshev(layer->area(), {trap->corner().x, trap->corner().y}), 2);
}

// The row has a count, a full share and a message, so it would do plenty for an enemy. For a
// player it succeeds without a trap, an order or even the message line.
TEST_F(ZonesTrapsTest, OnlyANonPlayerUserLaysRingTraps) {
  world(kWide);
  const auto hero = put_player_unit({5, 5});
  const auto target = enemy({1, 1});
  auto kind = kind_of<logic::add_trap_t>(rings_row(ring_counts(8, 0, 0, 0), {1.0f}, 300 << 16), hero, target);
  EXPECT_TRUE(run_before(*kind));
  EXPECT_TRUE(traps().empty());
  EXPECT_TRUE(act_->orders.empty());
}

// ---- The catalogue ----

TEST_F(ZonesTrapsTest, TheCatalogueEndsAtTheFirstZeroRaceAndCountsBadWeightsAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // From key 180 on, the configuration holds pairs: a race at the even key and its weight at the
  // odd key after it. A zero race ends the reading, while an unknown race only skips its own pair.
  // The same race may appear twice and keeps two entries.
  const struct {
    const char* what;
    config_t config;
    std::vector<std::pair<int32_t, double>> expected;
  } cases[] = {
      {"a zero race ends it before later pairs",
       {{180, kSpikes}, {181, 2.0}, {182, 0}, {183, 1.0}, {184, kPit}, {185, 4.0}},
       {{kSpikes, 2.0}}},
      {"a race without a record is left out",
       {{180, 0x01000998}, {181, 7.0}, {182, kPit}, {183, 3.0}},
       {{kPit, 3.0}}},
      {"NaN and negative weights count 0",
       {{180, kSpikes}, {181, nan}, {182, kPit}, {183, -5.0}, {184, kSpikes}, {185, 1.5}},
       {{kSpikes, 0.0}, {kPit, 0.0}, {kSpikes, 1.5}}},
      {"no first race, no catalogue", {{180, 0}, {181, 1.0}, {182, kPit}, {183, 1.0}}, {}},
  };
  for (const auto& c : cases) {
    world(kCell, c.config);
    const logic::trap_catalogue_t catalogue = logic::trap_catalogue();
    ASSERT_EQ(catalogue.entries.size(), c.expected.size()) << c.what;
    double total = 0.0;
    for (size_t n = 0; n < c.expected.size(); ++n) {
      EXPECT_EQ(catalogue.entries[n].value.id(), c.expected[n].first) << c.what;
      EXPECT_EQ(catalogue.entries[n].weight, c.expected[n].second) << c.what;
      total += c.expected[n].second;
    }
    // The sum also guards against NaN: had the bad weight been added, the total would be NaN and
    // equal to nothing. In that case it is 0 + 0 + 1.5 = 1.5.
    EXPECT_EQ(catalogue.total, total) << c.what;
  }
}

TEST_F(ZonesTrapsTest, RingTrapsComeFromTheCatalogueByWeight) {
  // Pits weigh nothing beside spikes, so every trap is a spike; in a
  // catalogue of zero weights the first pair already reaches every draw.
  for (const auto& [config, race] : std::vector<std::pair<config_t, int32_t>>{
           {{{180, kPit}, {181, 0.0}, {182, kSpikes}, {183, 3.0}}, kSpikes},
           {{{180, kSpikes}, {181, 0.0}, {182, kPit}, {183, 0.0}}, kSpikes}}) {
    world(kWide, config);
    const auto layer = enemy({5, 5});
    const auto hero = enemy({1, 1});
    // Six traps are laid from one catalogue, so the race is drawn six times; a single trap could
    // have the expected race by chance.
    auto kind = kind_of<logic::add_trap_t>(rings_row(ring_counts(6, 0, 0, 0), {1.0f}), layer, hero);
    ASSERT_TRUE(run_before(*kind));
    const auto laid = traps();
    ASSERT_EQ(laid.size(), 6u);
    for (const auto& trap : laid) EXPECT_EQ(trap->race_id(), race);
    mode_->units.clear();
    mode_->lowers = battle::cell_index_t();
  }
}

// ---- Room traps ----

// Two rooms of 10 and 4 cells joined by a passage.
const std::vector<std::string_view> kRooms = {"##########", "#11111#22#", "#11111.22#", "##########"};

// Unlike the ring row, the race comes from the row itself and the message has a parameter of its
// own. The first share is for revealed traps, the second for hidden ones.
skill_row_t room_row(int32_t race, float revealed, float hidden, int32_t message = 0) {
  return skill_row_t(0x10000630)
      .effect(63)
      .param(0, race)
      .param(1, message)
      .real(0, revealed)
      .real(1, hidden);
}

// With both shares at 0 no trap is laid, yet the use still succeeds, appends its order and its
// message, and moves the battle's trap engine.
TEST_F(ZonesTrapsTest, RoomTrapsWithNoSharesStillAppendTheirOrders) {
  world(kRooms);
  const auto layer = enemy({7, 1});
  const auto hero = enemy({1, 1});
  const uint64_t before = mode_->rtrap.state();
  auto kind = kind_of<logic::add_trap_fr_t>(room_row(kSpikes, 0.0f, 0.0f, 301), layer, hero);
  ASSERT_TRUE(run_before(*kind));
  EXPECT_TRUE(traps().empty());
  EXPECT_EQ(suborders<act::discard_object_t<4>>().size(), 1u);
  EXPECT_EQ(lines<5>(), std::vector<std::string>{"[ff8000]Imp[] fills the rooms."});
  plovik::Xorshift::xorshift_t<64> once;
  // A second engine starts from the saved state and steps once; equal states afterwards mean that
  // exactly one number was drawn, no matter how many traps were asked for.
  once.set_state(before);
  once.next();
  EXPECT_EQ(mode_->rtrap.state(), once.state()) << "one draw of the battle's trap engine";
}

TEST_F(ZonesTrapsTest, RoomTrapsTakeSharesOfTheOpenRoomCellsRoundedHalfToEven) {
  world(kRooms);
  const auto layer = enemy({7, 1});
  // The player stands on a room cell. That cell counts in the 14 the shares are taken of, but it
  // cannot receive a trap.
  const auto hero = put_player_unit({1, 1});
  // 14 open room cells: 14 × 0.25 = 3.5 gives 4 hidden traps; 14 × 0.125 =
  // 1.75 gives 2 revealed ones. The player's cell takes none.
  auto kind = kind_of<logic::add_trap_fr_t>(room_row(kSpikes, 0.125f, 0.25f), layer, hero);
  ASSERT_TRUE(run_before(*kind));
  const auto laid = traps();
  ASSERT_EQ(laid.size(), 6u);
  size_t shown = 0;
  for (const auto& trap : laid) {
    // ext is set on a revealed trap and clear on a hidden one, so the sum counts the revealed
    // ones.
    shown += trap->ext ? 1 : 0;
    EXPECT_NE(trap->corner(), (plovik::horizontal_t<int>{1, 1}));
    EXPECT_NE(trap->corner(), (plovik::horizontal_t<int>{6, 2})) << "never in the passage";
  }
  EXPECT_EQ(shown, 2u);
  EXPECT_TRUE(lines<5>().empty());
}

TEST_F(ZonesTrapsTest, RoomTrapsStopWhenTheCellsRunOut) {
  world(kRooms);
  const auto layer = enemy({7, 1});
  const auto hero = put_player_unit({1, 1});
  // Each share asks for 14 × 2 = 28 traps, 56 in all, with only 13 cells to take them; laying ends
  // when the cells do.
  auto kind = kind_of<logic::add_trap_fr_t>(room_row(kSpikes, 2.0f, 2.0f), layer, hero);
  ASSERT_TRUE(run_before(*kind));
  EXPECT_EQ(traps().size(), 13u) << "every room cell but the player's";
  // Without a record of the race, or for the player, nothing happens at all.
  for (const auto& [user, race] :
       std::vector<std::pair<std::shared_ptr<unit::unit_t>, int32_t>>{{layer, 0x01000998}, {hero, kSpikes}}) {
    auto idle = kind_of<logic::add_trap_fr_t>(room_row(race, 1.0f, 1.0f, 301), user, layer);
    // Read after the kind is made, so the comparison below covers the run alone. These two uses
    // return early: they report success but draw nothing, unlike the use with zero shares, which
    // still draws once.
    const uint64_t before = mode_->rtrap.state();
    EXPECT_TRUE(run_before(*idle));
    EXPECT_TRUE(act_->orders.empty());
    EXPECT_EQ(mode_->rtrap.state(), before);
  }
}

// A parameter entry for the staged kind: each stage a map of weight to race.
std::string staged_entry(int32_t skill,
                         const std::vector<std::vector<std::pair<std::string, int32_t>>>& stages,
                         double ratio) {
  // Builds an object keyed by the skill id in decimal, for example "268437088" for 0x10000660,
  // with the stages in an array. The inner blocks end each child writer before its parent is
  // written to again, so the ratio lands beside the array and not inside it.
  pdlWriter writer(pdlWriter::object_root);
  {
    auto entry = writer.open_keyed_object(std::to_string(skill));
    {
      auto deliverable = entry.open_keyed_array("deliverable");
      for (const auto& stage : stages) {
        auto object = deliverable.open_object();
        // The weight is the key and the race the value, so two races of equal weight in one stage
        // need differently written keys.
        for (const auto& [weight, id] : stage) {
          object.put_string(weight);
          object.put_int(id);
        }
      }
    }
    // A negative ratio leaves the key out altogether, which is not the same as writing 0.
    if (ratio >= 0.0) {
      entry.put_string("area-ratio");
      entry.put_double(ratio);
    }
  }
  return data_test::doc_bytes(writer.finish());
}

// The rows below must use this id, because the parameter entry is found by the id of the skill
// used.
constexpr int32_t kStagedSkill = 0x10000660;

TEST_F(ZonesTrapsTest, StagedTrapsFollowTheUsersStageAndTheAreaRatio) {
  file("btParam", staged_entry(kStagedSkill, {{{"1", 0x01000998}}, {{"1", kPit}}}, 0.5));
  // The parameter document is dropped after the file is set up, so that the next read takes this
  // entry and not one loaded earlier. The same call at the end keeps the entry from reaching later
  // tests.
  plovik::data::reset_param_document();
  world(kRooms);
  const auto layer = enemy({7, 1});
  const auto hero = put_player_unit({1, 1});
  logic::ai_t& log = ai(*layer);

  // Stage 0 names no known race: nothing, but the stage moves on.
  auto first = kind_of<logic::add_trap_ex_t>(skill_row_t(kStagedSkill).effect(66), layer, hero);
  // False means nothing was laid, but the user's stage counter has still moved from 0 to 1.
  // Without that step a stage naming only unknown races would block the later ones.
  EXPECT_FALSE(run_before(*first));
  EXPECT_EQ(log.trap_value, 1u);
  EXPECT_TRUE(traps().empty());

  // Stage 1: 13 free cells × 0.5 = 6.5, rounded to 6.
  auto second = kind_of<logic::add_trap_ex_t>(skill_row_t(kStagedSkill).effect(66), layer, hero);
  // The player's cell is left out before the ratio is applied, so the base is 13 and not 14 as for
  // room traps. Of the two neighbours of 6.5 the even one is taken.
  ASSERT_TRUE(run_before(*second));
  EXPECT_EQ(log.trap_value, 2u);
  const auto laid = traps();
  ASSERT_EQ(laid.size(), 6u);
  for (const auto& trap : laid) EXPECT_EQ(trap->race_id(), kPit);
  EXPECT_EQ(suborders<act::discard_object_t<4>>().size(), 1u);

  // Later stages keep to the last one.
  auto third = kind_of<logic::add_trap_ex_t>(skill_row_t(kStagedSkill).effect(66), layer, hero);
  // The counter stands at 2 with only stages 0 and 1 in the entry; the last stage is used again,
  // while the counter itself goes on to 3.
  EXPECT_TRUE(run_before(*third));
  EXPECT_EQ(log.trap_value, 3u);
  plovik::data::reset_param_document();
}

TEST_F(ZonesTrapsTest, StagedTrapsRefuseAlliesAndEmptyShares) {
  file("btParam", staged_entry(kStagedSkill, {{{"1", kPit}}}, 0.01));
  plovik::data::reset_param_document();
  world(kRooms);
  const auto layer = enemy({7, 1});
  const auto hero = put_player_unit({1, 1});
  // 13 × 0.01 rounds to no cell at all.
  auto tiny = kind_of<logic::add_trap_ex_t>(skill_row_t(kStagedSkill).effect(66), layer, hero);
  // 13 × 0.01 = 0.13 rounds to 0. In contrast to the ring and room kinds, a staged use that lays
  // nothing reports false and appends no order.
  EXPECT_FALSE(run_before(*tiny));
  EXPECT_TRUE(traps().empty());
  EXPECT_TRUE(act_->orders.empty());
  // The player never lays them.
  auto own = kind_of<logic::add_trap_ex_t>(skill_row_t(kStagedSkill).effect(66), hero, layer);
  EXPECT_FALSE(run_before(*own));
  plovik::data::reset_param_document();
}

// ---- The decisions' verdict ----

TEST_F(ZonesTrapsTest, LayingIsWorthItByTheAwakeningTrapsInView) {
  constexpr int32_t kBell = 0x01000905;  // an awakening trap (race flag bit 26)
  record_t bell = race_row(kBell, 1, 3);
  // Byte 3 of the flags covers bits 24 to 31, so 0x04 there is bit 24 + 2 = 26.
  bell.set(plovik::data::unit_layout::flags, uint8_t{0x04}, 3);
  // The low half of P1 turns the answer round. When it is clear, laying is worth 2 unless the
  // awakening traps are all hidden; when it is set, it is worth 2 only in that case. A mixed pair
  // counts as revealed, and the 0x10000 row shows that the high half has no say.
  const struct {
    const char* what;
    std::vector<bool> bells_shown;  // one awakening trap each
    int32_t p1;
    int32_t verdict;
  } cases[] = {
      {"none, P1 low half set", {}, 1, 0},
      {"none, P1 low half clear", {}, 0x10000, 2},
      {"a revealed one, P1 low half set", {false, true}, 1, 0},
      {"a revealed one, P1 low half clear", {true}, 0, 2},
      {"only hidden ones, P1 low half set", {false, false}, 1, 2},
      {"only hidden ones, P1 low half clear", {false}, 0, 0},
  };
  for (const auto& c : cases) {
    world(kWide, {{180, kSpikes}, {181, 1.0}}, {bell});
    const auto layer = enemy({5, 5});
    // Each case has this ordinary trap in the room. It lacks the awakening flag, so the rows with
    // no bells must still come out as none.
    ASSERT_NE(mode_->add_trap(plovik::data::find_unit_record(kSpikes), {2, 2}, 0, 0, {}, false), nullptr);
    int32_t x = 3;
    for (bool shown : c.bells_shown) {
      // The bells stand side by side from (3, 2) on, past the spikes at (2, 2), so no two traps
      // share a cell.
      auto object = mode_->add_trap(plovik::data::find_unit_record(kBell), {x++, 2}, 0, 0, {}, false);
      ASSERT_NE(object, nullptr);
      std::static_pointer_cast<unit::ltrap_t>(object)->ext = shown;
    }
    const plovik::data::skill_record_t row = skill(rings_row(ring_counts(1, 0, 0, 0), {1.0f}, c.p1));
    EXPECT_EQ(logic::add_trap_worth(*layer, *layer, row), c.verdict) << c.what;
    // A bell left over would count in the next case and could change its verdict.
    mode_->units.clear();
    mode_->lowers = battle::cell_index_t();
  }
}

}  // namespace trap_kinds_test
