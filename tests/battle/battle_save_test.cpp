// The saved battle: a floor stored and restored into a new battle comes back
// with its counters, records, engines, map, units, floor objects and their
// links under new ids, and stores the same document again; optional keys,
// damaged values and floors that cannot be built.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle_save_fixture.h"
#include "data/script_variables.h"
#include "stratum/grid/stratum.h"

namespace battle_save_test {

using namespace battle_save_fixture;

// The ids an array of integers holds.
std::vector<int32_t> ints_of(const pdlValue* array) {
  // Null, as find() gives for a missing key, and a value that is not an array both give an empty
  // list.
  std::vector<int32_t> out;
  if (!array || !array->is_array()) return out;
  for (const pdlValue& element : array->elements()) out.push_back(pdl_get_int(element).value);
  return out;
}

// A missing key gives the same empty vector as an empty block. The bytes are copied out of the
// decoded document.
std::vector<uint8_t> binary_of(const pdlValue& root, const char* key) {
  const pdlValue* value = root.find(key);
  if (!value) return {};
  const pdl_binary_t block = pdl_get_binary(*value);
  return std::vector<uint8_t>(block.begin, block.end);
}

class BattleSaveRoundTrip : public BattleSaveTest {
 protected:
  // A floor with every part of the document in use: a player, two enemies
  // of which one grapples the other, a trap and an item, the turn step's
  // ids, a marked enemy, the reveal records, the collected groups, an
  // explored corner, a result record, moved engines and the race
  // distributer. With `interleaved` the ids are not in the order a restore
  // gives them (a floor object first, a gap after it).
  void populate(bool interleaved) {
    if (interleaved) {
      trap_ = put_object(kTrap, {3, 3});
      ++*mode_->object_counter;  // an id that went with a unit no longer there
    }
    player_ = add_player({6, 6}, 2);
    enemy_ = add_enemy({4, 7});
    victim_ = add_enemy({5, 7}, 6);
    // Both units have to exist first, because the grapple records their ids and takes shared
    // references to them.
    grapple(*enemy_, *victim_);
    valet_ = add_valet({7, 6}, 5);
    // Here the floor objects come after the units, the order in which a restore hands out ids, so
    // the restored battle ends up with the same ids.
    if (!interleaved) trap_ = put_object(kTrap, {3, 3});
    item_ = put_object(item_race(6), {8, 8});

    // The held enemy is listed before the holder, against id order, so a restore that sorted the
    // list would be noticed.
    mode_->hi = std::make_unique<std::deque<int32_t>>(
        std::deque<int32_t>{static_cast<int32_t>(victim_->id()), static_cast<int32_t>(enemy_->id())});
    screen_->set_marked({enemy_->id()});
    mode_->step_no = 17;
    mode_->turn = 9;
    mode_->valets_act = false;
    mode_->player_turns = 8;
    mode_->shown_step = 16;
    mode_->shown_turn = 9;
    mode_->step_state = 77;
    mode_->event_state = 1;
    mode_->general_count = -3;
    mode_->mutant_reserved = 1;
    mode_->zako_reserved = true;
    // These two words and the two sources below carry separate bits, 0x04, 0x20, 0x02 and 0x08, so
    // a lost one would show in the combined value 0x2E.
    mode_->general->words[2] = 0x04;
    mode_->general->words[3] = 0x20;
    mode_->general->mirrored_value = 5;
    mode_->general->level_latch = true;
    mode_->general->extra = 12;
    mode_->general->sources = {{7, 0x02}, {-1, 0x08}};
    mode_->general->alert =
        std::make_unique<battle::general_t::alert_t>(battle::general_t::alert_t{2, 0.5f, 3});
    mode_->general->loss = std::make_unique<battle::general_t::loss_t>(battle::general_t::loss_t{4});
    // Has to follow the changes to the words and sources, which the reveal is worked out from.
    mode_->recompute_reveal();
    mode_->lyki = {10, 20};
    mode_->lyriki = {30};
    mode_->stratum->mark_visited({3, 3}, 1);
    // The second value has its top bit set, so it checks that a negative integer survives the
    // record.
    plovik::data::result_section().for_write() =
        plovik::data::battle_result_t{4, int32_t(0x80000001), 0x200, true};
    // Each engine is moved one draw away from the state the seeds give it, so deriving it again
    // instead of reading it back would be noticed.
    mode_->ritem.next();
    mode_->rbomb.next();
    mode_->enemy_races().draw_engine.next();
  }

  std::shared_ptr<unit::player_unit_t> player_;
  std::shared_ptr<unit::enemy_unit_t> enemy_;
  std::shared_ptr<unit::enemy_unit_t> victim_;
  std::shared_ptr<unit::valet_unit_t> valet_;
  std::shared_ptr<unit::lower_t> trap_;
  std::shared_ptr<unit::lower_t> item_;
};

// The ids are handed out in the same order on both sides, so the two documents can be compared
// byte for byte.
TEST_F(BattleSaveRoundTrip, AFloorStoredAndRestoredStoresTheSameDocument) {
  populate(false);
  const std::vector<uint8_t> first = store(*mode_);
  battle_t& back = fresh_battle();
  ASSERT_TRUE(restore(back, first));
  EXPECT_EQ(store(back), first);

  // What the document carried, seen on the restored battle.
  EXPECT_EQ(back.step_no, 17u);
  EXPECT_EQ(back.turn, 9);
  EXPECT_FALSE(back.valets_act);
  // populate() leaves this flag alone, so it comes back as the default, unlike valets_act above.
  EXPECT_TRUE(back.enemies_act);
  // Follows from turn 9; only turn 1 counts as the first.
  EXPECT_FALSE(back.first_turn);
  EXPECT_EQ(back.step_state, 77);
  EXPECT_EQ(back.general->combined(), 0x02u | 0x08u | 0x04u | 0x20u);
  ASSERT_NE(back.general->alert, nullptr);
  EXPECT_EQ(back.general->alert->scale, 0.5f);
  ASSERT_NE(back.general->loss, nullptr);
  EXPECT_EQ(back.general->loss->value, 4);
  // The script integer is only a flag: a mirrored value of 5 sets it to 1, while the battle itself
  // keeps the 5.
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kSacrificeCounter), 1) << "mirrored_value 5 is set";
  EXPECT_EQ(back.seeds.w, mode_->seeds.w);
  EXPECT_EQ(back.ritem.state(), mode_->ritem.state());
  ASSERT_NE(back.renemy, nullptr);
  EXPECT_EQ(back.renemy->draw_engine.state(), mode_->renemy->draw_engine.state());
  EXPECT_EQ(back.units.size(), 4u);
  // The player, the two enemies and the valet each count once; the two floor objects do not.
  EXPECT_EQ(back.units_added, 4u);
  ASSERT_EQ(back.valets_by_unit.size(), 1u) << "the valet is registered";
  EXPECT_EQ(back.valets_by_unit.begin()->first, valet_->id());
  EXPECT_EQ(back.lowers.size(), 2u);
  EXPECT_EQ(back.player_id(), player_->id());
  EXPECT_EQ(back.stratum->cell(plovik::stratum::cell_index({3, 3})).seen,
            mode_->stratum->cell(plovik::stratum::cell_index({3, 3})).seen);
  EXPECT_NE(back.stratum->cell(plovik::stratum::cell_index({3, 3})).seen, 0);
  ASSERT_NE(back.stratum_source, nullptr);
  EXPECT_EQ(back.stratum_source->x, kRoomSize);
  EXPECT_EQ(std::string(back.stratum_source->name.c_str()), "map\\save");
}

// The saved ids are out of step with those a restore gives, so every place that stores an id has
// to be translated: the grapple, the turn step's list and the marks.
TEST_F(BattleSaveRoundTrip, NewIdsCarryTheGrappleTheTurnStepIdsAndTheMarks) {
  populate(true);
  const std::vector<uint8_t> first = store(*mode_);
  battle_t& back = fresh_battle();
  watching_screen_t& screen = screen_of_last();
  ASSERT_TRUE(restore(back, first));
  const std::vector<uint8_t> second = store(back);
  EXPECT_NE(second, first) << "the units took other ids";

  // The restored units in id order: the player, the holder, the held, the valet.
  ASSERT_EQ(back.units.size(), 4u);
  std::vector<std::shared_ptr<unit::unit_t>> units;
  // The map is ordered by id and the restore keeps the saved order, so an index into this list
  // names the same unit as before, whatever its new id.
  for (const auto& [id, made] : back.units) units.push_back(made);
  const auto& holder = units[1];
  const auto& held = units[2];
  EXPECT_NE(holder->id(), enemy_->id());
  ASSERT_NE(holder->hug, nullptr);
  EXPECT_EQ(holder->hug->holder_id, holder->id());
  EXPECT_EQ(holder->hug->held_id, held->id());
  // Both units must point to one grapple object; two equal copies would fail here.
  EXPECT_EQ(held->hugged_by.lock(), holder->hug);
  EXPECT_EQ(holder->hug->values, (std::array<int32_t, 2>{3, -4}));
  ASSERT_NE(back.hi, nullptr);
  // The order held, then holder, is the saved one with new ids put in.
  EXPECT_EQ(*back.hi,
            (std::deque<int32_t>{static_cast<int32_t>(held->id()), static_cast<int32_t>(holder->id())}));
  ASSERT_NE(back.marker_ids, nullptr);
  EXPECT_EQ(*back.marker_ids, (std::set<unit::unit_id_t>{holder->id()}));

  const pdlValue saved = pdl_decode_range(second, false);
  // The marks are a document of their own, packed as a binary block, and so need a second
  // decoding.
  const std::vector<uint8_t> marker = binary_of(saved, "marker");
  const pdlValue marked = pdl_decode_range(marker, false);
  EXPECT_EQ(ints_of(&marked), std::vector<int32_t>{static_cast<int32_t>(holder->id())});
  EXPECT_EQ(binary_of(saved, "result"), binary_of(pdl_decode_range(first, false), "result"));
  EXPECT_EQ(binary_of(saved, "result"), plovik::data::result_bytes())
      << "the game data's \"result\" is the same";

  // The figures: one per unit and floor object, the player's, and the
  // grapple begun once, the holding unit's figure clinging to the held one's.
  EXPECT_EQ(std::count_if(screen.records.begin(), screen.records.end(),
                          [](const auto& r) { return r.name == "make_actor"; }),
            6);
  const auto* player_figure = screen.find("set_player_actor");
  ASSERT_NE(player_figure, nullptr);
  EXPECT_EQ(player_figure->arguments, std::to_string(units[0]->id()));
  const auto* hug = screen.find("begin_hug");
  ASSERT_NE(hug, nullptr);
  EXPECT_EQ(hug->arguments, std::to_string(holder->id()) + ", " + std::to_string(held->id()) + ", true");

  // From here on the document is a fixed point.
  battle_t& again = fresh_battle();
  // The first restore already put the ids in restore order, so the next one hands out the same ids
  // and the bytes stop changing.
  ASSERT_TRUE(restore(again, second));
  EXPECT_EQ(store(again), second);
}

TEST_F(BattleSaveRoundTrip, AGrappleWhoseHeldUnitWasSkippedIsDropped) {
  populate(false);
  // The held unit's race is gone from the table: its saved object is skipped.
  const std::vector<uint8_t> first = store(*mode_);
  const pdlValue root = pdl_decode_range(first, false);
  // Copies the units as they are, except that the held one keeps its id and gets a race that the
  // table does not have.
  const std::vector<uint8_t> damaged = with_member(first, "units", [&](pdlWriter& out) {
    auto a = out.open_array();
    for (const pdlValue& element : root.find("units")->elements()) {
      if (pdl_get_int(*element.find("unit")).value == static_cast<int32_t>(victim_->id())) {
        // The object is closed when `o` leaves the block at `continue`, before the next element is
        // written.
        auto o = a.open_object();
        o.put_string("unit");
        o.put_int(static_cast<int32_t>(victim_->id()));
        o.put_string("race");
        o.put_int(0x01FFFFFF);
        continue;
      }
      pdl_rewrite(a, element);
    }
  });
  battle_t& back = fresh_battle();
  watching_screen_t& screen = screen_of_last();
  ASSERT_TRUE(restore(back, damaged));
  // Four units were saved and one is skipped. The figures counted below are these three and the
  // two floor objects.
  ASSERT_EQ(back.units.size(), 3u);
  for (const auto& [id, made] : back.units) EXPECT_EQ(made->hug, nullptr) << id;
  EXPECT_EQ(screen.find("begin_hug"), nullptr);
  EXPECT_EQ(std::count_if(screen.records.begin(), screen.records.end(),
                          [](const auto& r) { return r.name == "make_actor"; }),
            5)
      << "the holder's figure is still made";
  ASSERT_NE(back.hi, nullptr);
  // The held unit was first in the list; its place is kept and its id becomes 0, since there is no
  // new id to translate it to.
  EXPECT_EQ(back.hi->front(), 0) << "the skipped unit's id in the turn step's list";
}

// Starts from a small document, a battle with one player and nothing optional in use, which each
// test alters one key at a time with with_member().
class BattleSaveKeys : public BattleSaveTest {
 protected:
  void SetUp() override {
    BattleSaveTest::SetUp();
    player_ = add_player({6, 6});
    // Stored last, after the player is in, so that "units" has one element.
    saved_ = store(*mode_);
  }
  std::shared_ptr<unit::player_unit_t> player_;
  std::vector<uint8_t> saved_;
};

TEST_F(BattleSaveKeys, OptionalKeysAreWrittenOnlyWhenInUse) {
  const pdlValue root = pdl_decode_range(saved_, false);
  for (const char* key : {"gacnd", "alert", "loss", "hi", "lyki", "lyriki", "renemy"})
    EXPECT_EQ(root.find(key), nullptr) << key;
  for (const char* key : {"turn", "general", "radar", "result", "seeds", "reloc", "rlocate", "ritem", "rtrap",
                          "racq", "rbomb", "stratum", "marker", "units", "lowers"})
    EXPECT_NE(root.find(key), nullptr) << key;
  // Four 32-bit words of 4 bytes each.
  EXPECT_EQ(binary_of(root, "seeds").size(), 16u);
}

TEST_F(BattleSaveKeys, ABattleWithoutTheOptionalKeysRestoresEmpty) {
  battle_t& back = fresh_battle();
  ASSERT_TRUE(restore(back, saved_));
  EXPECT_TRUE(back.general->sources.empty());
  EXPECT_EQ(back.general->alert, nullptr);
  EXPECT_EQ(back.general->loss, nullptr);
  EXPECT_EQ(back.hi, nullptr);
  EXPECT_TRUE(back.lyki.empty());
  EXPECT_TRUE(back.lyriki.empty());
  EXPECT_EQ(back.renemy, nullptr);
  // Unlike `hi`, which stays null, the marks are an empty set after a restore, because "marker" is
  // written even when nothing is marked.
  ASSERT_NE(back.marker_ids, nullptr);
  EXPECT_TRUE(back.marker_ids->empty());
}

TEST_F(BattleSaveKeys, TheMirroredValueSetsScriptInteger25OnlyWhenItDiffers) {
  struct case_t {
    const char* name;
    int32_t variable;  // script integer 25 before
    bool boolean;      // the saved value as a boolean element
    int32_t saved;     // the saved mirrored value
    int32_t after;     // script integer 25 after
  };
  const case_t cases[] = {
      {"0 over 1", 1, false, 0, 0},    {"7 over 0", 0, false, 7, 1}, {"true over 0", 0, true, 1, 1},
      {"false over 1", 1, true, 0, 0}, {"1 over 1", 1, false, 1, 1},
  };
  for (const case_t& c : cases) {
    // The mirrored value is the eighth element, after seven zeros, and may be an integer or a
    // boolean.
    const auto document = with_member(saved_, "general", [&](pdlWriter& out) {
      auto a = out.open_array();
      for (int i = 0; i < 7; ++i) a.put_int(0);
      if (c.boolean)
        a.put_bool(c.saved != 0);
      else
        a.put_int(c.saved);
    });
    plovik::data::set_ivalue(plovik::data::kSacrificeCounter, c.variable);
    battle_t& back = fresh_battle();
    // Constructing the battle resets script integer 25 to 0, so the starting value has to be set
    // again before the restore.
    plovik::data::set_ivalue(plovik::data::kSacrificeCounter, c.variable);  // the new battle mirrors its own
    const bool changes = c.variable != c.after;
    const bool before = plovik::data::ivalue_section().present;
    // Writing a script integer clears this flag, so raising it just before the restore shows
    // whether the restore wrote one. With 1 over 1 it must still be up.
    plovik::data::ivalue_section().present = true;
    ASSERT_TRUE(restore(back, document)) << c.name;
    EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kSacrificeCounter), c.after) << c.name;
    // The battle keeps the saved number as it is: 7 stays 7 although the script integer becomes 1.
    EXPECT_EQ(back.general->mirrored_value, c.saved) << c.name;
    EXPECT_EQ(!plovik::data::ivalue_section().present, changes) << c.name << ": touched only on a change";
    plovik::data::ivalue_section().present = before;
  }
}

TEST_F(BattleSaveKeys, TurnOneSetsTheFirstTurn) {
  for (const uint32_t turn : {1u, 2u, 0u}) {
    const auto document = with_member(saved_, "turn", [&](pdlWriter& out) {
      // Element 0 is the step number and element 1 the turn; the rest are left out.
      auto a = out.open_array();
      a.put_uint(5);
      a.put_uint(turn);
    });
    battle_t& back = fresh_battle();
    // Set to the opposite of what is expected, so the restore has to write the flag in both
    // directions.
    back.first_turn = turn != 1;
    ASSERT_TRUE(restore(back, document));
    EXPECT_EQ(back.first_turn, turn == 1) << turn;
    EXPECT_EQ(back.step_no, 5u);
    EXPECT_TRUE(back.valets_act) << "missing elements take their defaults";
  }
}

TEST_F(BattleSaveKeys, SeedsOfAnotherLengthKeepTheNewBattlesSeeds) {
  // Nothing, one byte short and one byte over the 16 that four words take.
  for (const size_t length : {0u, 15u, 17u}) {
    const std::vector<uint8_t> bytes(length, 0xAB);
    const auto document = with_member(saved_, "seeds", [&](pdlWriter& out) { out.put_binary(bytes); });
    battle_t& back = fresh_battle();
    const auto seeds = back.seeds;
    ASSERT_TRUE(restore(back, document));
    EXPECT_EQ(back.seeds.x, seeds.x) << length;
    EXPECT_EQ(back.seeds.w, seeds.w) << length;
  }
  // Each word is stored low byte first, so 4, 0, 0, 0x80 reads as 0x80000004.
  const std::vector<uint8_t> exact = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0x80};
  battle_t& back = fresh_battle();
  ASSERT_TRUE(restore(back, with_member(saved_, "seeds", [&](pdlWriter& out) { out.put_binary(exact); })));
  EXPECT_EQ(back.seeds.x, 1u);
  EXPECT_EQ(back.seeds.w, 0x80000004u);
}

TEST_F(BattleSaveKeys, NoFloorMeansNoRestore) {
  struct case_t {
    const char* name;
    std::vector<uint8_t> document;
  };
  // A valid serialized map, but 4 x 4 where the room is 9 x 9, so it is refused for its size and
  // not for its bytes.
  const std::vector<uint8_t> wrong_size_radar = [] {
    ROGUE::CRogueMap map;
    std::vector<plovik::stratum::cell_t> cells(4 * 4);
    map.CreateFromCells(4, 4, cells);
    std::vector<uint8_t> bytes;
    map.Serialize(bytes);
    return bytes;
  }();
  // Writes a "stratum" with just the kind and the size; z stays at the room's 9, so x alone can
  // make the room empty.
  const auto stratum_of = [&](int32_t type, int32_t x) {
    return with_member(saved_, "stratum", [=](pdlWriter& out) {
      auto o = out.open_object();
      o.put_string("type");
      o.put_int(type);
      o.put_string("x");
      o.put_int(x);
      o.put_string("z");
      o.put_int(kRoomSize);
    });
  };
  const case_t cases[] = {
      {"no stratum", without(saved_, "stratum")},
      {"stratum of kind 3", stratum_of(3, kRoomSize)},
      {"stratum not an object", with_member(saved_, "stratum", [](pdlWriter& out) { out.put_int(2); })},
      {"a room of no cells", stratum_of(2, 0)},
      {"a generated floor without a radar", without(stratum_of(1, kRoomSize), "radar")},
      {"no radar", without(saved_, "radar")},
      {"a radar of another size",
       with_member(saved_, "radar", [&](pdlWriter& out) { out.put_binary(wrong_size_radar); })},
      {"a radar the map refuses", with_member(saved_, "radar",
                                              [](pdlWriter& out) {
                                                out.put_binary(std::vector<uint8_t>{1, 2});
                                              })},
  };
  for (const case_t& c : cases) {
    battle_t& back = fresh_battle();
    EXPECT_FALSE(restore(back, c.document)) << c.name;
    // The saved document has a player, so an empty map shows that the restore gave up before it
    // made any unit.
    EXPECT_TRUE(back.units.empty()) << c.name;
  }
}

TEST_F(BattleSaveKeys, TheStepStateComesBackWithItsSign) {
  // Written by the unsigned writer that sizes by the signed value.
  for (const int32_t cell : {-1, 0, 77, 200, -300, 40000, INT32_MIN}) {
    mode_->step_state = cell;
    battle_t& back = fresh_battle();
    ASSERT_TRUE(restore(back, store(*mode_)));
    EXPECT_EQ(back.step_state, cell);
  }
}

TEST_F(BattleSaveKeys, AUnitSavedHoldingItselfBeginsOneGrappleAndLeavesNoLoop) {
  // The figure commands of a grapple chained in a circle would never run and
  // never be freed (the sanitizer's leak check sees them).
  const auto document = with_member(saved_, "units", [](pdlWriter& out) {
    // The writers close in reverse order of declaration when the lambda ends: the grapple's array,
    // then the unit, then the list.
    auto a = out.open_array();
    auto o = a.open_object();
    o.put_string("unit");
    o.put_int(0x20000009);
    o.put_string("race");
    o.put_int(kEnemy);
    o.put_string("hug");
    auto h = o.open_array();
    // Holder and held are the same id, so both ends of the grapple lead to one unit.
    h.put_int(0x20000009);
    h.put_int(0x20000009);
  });
  battle_t& back = fresh_battle();
  watching_screen_t& screen = screen_of_last();
  ASSERT_TRUE(restore(back, document));
  ASSERT_EQ(back.units.size(), 1u);
  const std::string id = std::to_string(back.units.begin()->first);
  const auto* hug = screen.find("begin_hug");
  ASSERT_NE(hug, nullptr);
  EXPECT_EQ(hug->arguments, id + ", " + id + ", true");
  // Runs the recorded figure commands to their end; a grapple waiting on itself would still be
  // unfinished afterwards.
  screen.finish_all();
  EXPECT_TRUE(screen.find("begin_hug")->finished);
}

TEST_F(BattleSaveKeys, AGeneratedFloorComesBackAsItWasThoughItsDrawsMovedTheSeeds) {
  // Room row 3: generated floors take its parameters (3 to 6 rooms: one
  // draw), boss rectangles its 7 x 8. The draws move the battle's
  // seeds, which are saved after them.
  using plovik::data::room_layout;
  record_t room(room_layout{}, 3);
  const int32_t params[room_layout::kParams] = {4, 4, 1, 1, 2, 2, 3, 6, 8, 8, 12, 12, 5, 5};
  for (size_t n = 0; n < room_layout::kParams; ++n) room.set(room_layout::params, params[n], n);
  room.set(room_layout::rect_width, 7).set(room_layout::rect_height, 8);
  // The table has to be in place and mounted before load_generated() reads row 3.
  file("btRoom", data_test::fld1({room}, room_layout::size));
  mount();
  struct case_t {
    uint32_t floor_type;  // byte 2 of script integer 6
    int32_t kind;         // what the floor loader made for it
  };
  for (const case_t c : {case_t{0, 0}, case_t{3, 1}}) {
    // The floor type goes into byte 2, so type 3 is stored as 0x00030000.
    plovik::data::set_ivalue(plovik::data::kFloorWord, static_cast<int32_t>(c.floor_type << 16));
    ASSERT_TRUE(mode_->load_generated(c.kind, 3, plovik::string_t("map\\gen"), 2, true)) << c.kind;
    // The marked cell is taken from the grid's own size, because the two kinds of floor come out
    // in different sizes.
    mode_->stratum->mark_visited({mode_->grid_width / 2 + 2, mode_->grid_depth / 2 + 2}, 1);
    const std::vector<uint8_t> saved = store(*mode_);
    battle_t& back = fresh_battle();
    ASSERT_TRUE(restore(back, saved)) << c.kind;
    ASSERT_NE(back.stratum_source, nullptr);
    // Both kinds are recorded as type 1, the generated floor, with the room row as the rank.
    EXPECT_EQ(back.stratum_source->type, 1);
    EXPECT_EQ(back.stratum_source->rank, 3);
    EXPECT_EQ(back.grid_width, mode_->grid_width) << c.kind;
    EXPECT_EQ(back.grid_depth, mode_->grid_depth) << c.kind;
    // The document includes the seeds, so this also shows that building the floor again does not
    // leave them moved past the saved ones.
    EXPECT_EQ(store(back), saved) << c.kind;
    EXPECT_EQ(back.stratum->implementation()->room_count, mode_->stratum->implementation()->room_count);
  }
}

TEST_F(BattleSaveKeys, UnitsAddedSkipsZero) {
  battle_t& back = fresh_battle();
  // Adding the one saved unit wraps the counter from 0xFFFFFFFF to 0, which is passed over, so it
  // ends at 1.
  back.units_added = 0xFFFFFFFFu;
  ASSERT_TRUE(restore(back, saved_));
  EXPECT_EQ(back.units_added, 1u);
}

TEST_F(BattleSaveKeys, DamagedValuesKeepWhatTheNewBattleHad) {
  // Each with_member() call works on the result of the one before, so all the damage ends up in
  // one document and none of it may stop the restore.
  auto document = with_member(saved_, "turn", [](pdlWriter& out) { out.put_string("turn"); });
  document = with_member(document, "general", [](pdlWriter& out) {
    auto a = out.open_array();
    a.put_null();
  });
  document = with_member(document, "hi", [](pdlWriter& out) {
    auto a = out.open_array();
    a.put_int(0);
    a.put_null();
  });
  document = with_member(document, "gacnd", [](pdlWriter& out) {
    // Two parallel lists, three ids and one word. They are paired up to the shorter one, which
    // leaves a single source with word 8.
    auto a = out.open_array();
    {
      auto ids = a.open_array();
      ids.put_int(1);
      ids.put_int(2);
      ids.put_int(3);
    }
    auto words = a.open_array();
    words.put_uint(8);
  });
  document = with_member(document, "result", [](pdlWriter& out) {
    out.put_binary(std::vector<uint8_t>{9, 9, 9});
  });
  document = with_member(document, "units", [](pdlWriter& out) {
    auto a = out.open_array();
    // One element is not an object and the other has an unknown race, so both are passed over and
    // no unit is made.
    a.put_int(5);
    auto o = a.open_object();
    o.put_string("race");
    o.put_int(0x01FFFFFF);
  });
  document =
      with_member(document, "marker", [](pdlWriter& out) { out.put_binary(std::vector<uint8_t>{0xFF}); });
  battle_t& back = fresh_battle();
  ASSERT_TRUE(restore(back, document));
  // These are the values a new battle is constructed with, since a "turn" that is not an array
  // changes nothing.
  EXPECT_EQ(back.step_no, 1u);
  EXPECT_EQ(back.turn, 1);
  EXPECT_TRUE(back.first_turn);
  EXPECT_EQ(back.step_state, -1);
  EXPECT_EQ(back.hi, nullptr) << "no element reads as a non-zero id";
  ASSERT_EQ(back.general->sources.size(), 1u) << "as many as the shorter list";
  EXPECT_EQ(back.general->sources[0].word, 8u);
  EXPECT_TRUE(back.units.empty());
  EXPECT_EQ(plovik::data::result().result, -1) << "a damaged result record is not taken";
  EXPECT_TRUE(back.marker_ids->empty());
}

}  // namespace battle_save_test
