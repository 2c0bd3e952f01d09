/*
 * Drives the functions that add, capture, erase and wound valets, and checks the state they share:
 * the valet section, the party, the active set, the capture map and the status object. Each test
 * starts with mount_party(), which has to come before any valet is added. A write clears the
 * present flag of the section it changes. Tests therefore set the flag by hand, act, and read from
 * it whether anything was written.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/valet.h"
#include "party_fixture.h"

namespace valet_test {

using namespace party_test;
using namespace plovik::data;

// The hit points reported for a valet that has none stored: the largest finite double, which
// passes as full health in any comparison.
constexpr double kFull = std::numeric_limits<double>::max();

class ValetTest : public PartyTest {};

TEST_F(ValetTest, AddingStartsAtTheMinimumLevel) {
  mount_party();
  valet_added_t r = add_valet(kWolf);
  ASSERT_NE(r.valet, nullptr);
  EXPECT_TRUE(r.added);
  EXPECT_EQ(r.valet->unit_id, kWolf);
  EXPECT_EQ(r.valet->level, 3);
  EXPECT_EQ(r.valet->best_level, 3);
  EXPECT_EQ(r.valet->experience, exp_of(3));
  EXPECT_EQ(r.valet->youkon, (std::array<int32_t, 4>{}));

  const valet_t* first = r.valet;
  // Adding the same id again returns the entry already there, at the same address, and does not
  // start it over.
  r = add_valet(kWolf);
  EXPECT_EQ(r.valet, first);
  EXPECT_FALSE(r.added);

  // The minimum level is a signed byte: -2 starts at level 1.
  r = add_valet(kImp);
  EXPECT_EQ(r.valet->level, 1);
  EXPECT_EQ(r.valet->experience, 0);
  EXPECT_EQ(r.valet->best_level, 1);
}

TEST_F(ValetTest, IdsWithoutRecordAndIdZeroAreRefused) {
  mount_party();
  valet_section().get();
  // Set after the section is read, so only a write made by the refused calls below could clear it.
  valet_section().present = true;
  for (int32_t id : {0x00000777, 0}) {
    const valet_added_t r = add_valet(id);
    EXPECT_EQ(r.valet, nullptr) << id;
    EXPECT_FALSE(r.added);
    EXPECT_EQ(capture_valet(id).valet, nullptr);
  }
  EXPECT_TRUE(valets().empty());
  EXPECT_TRUE(valet_section().present) << "nothing was written";
  EXPECT_EQ(find_valet(0), nullptr);
  // Asking for write access does not create an entry: kWolf has a record but was never added.
  EXPECT_EQ(find_valet_for_write(kWolf), nullptr);
  EXPECT_FALSE(erase_valet(0));
}

TEST_F(ValetTest, CaptureClearsTheCaptureEntryWheneverARecordResults) {
  mount_party();
  capture_map().for_write() = {{kWolf, 5}, {kFox, 2}, {0x00000777, 1}};
  add_valet(kFox);

  valet_added_t r = capture_valet(kWolf);
  EXPECT_TRUE(r.added);
  // added is false here, yet the capture entry of kFox goes as well. What counts is that a valet
  // results, not that it is new.
  r = capture_valet(kFox);
  EXPECT_NE(r.valet, nullptr);
  EXPECT_FALSE(r.added) << "already a valet";
  capture_valet(0x00000777);
  EXPECT_EQ(capture_map().get(), (id_map_t{{0x00000777, 1}})) << "no record: the entry stays";
}

TEST_F(ValetTest, EraseLeavesNoTrace) {
  mount_party();
  add_valet(kWolf);
  add_valet(kFox);
  party_in_valet(kFox);
  party_in_valet(kWolf);
  set_valet_active(kWolf, true);
  set_valet_hp(kWolf, 12.5);
  // A reference into the run object itself, so the checks after the erase see what was changed in
  // place.
  unit_ref_t& ref = dung2_unit_ref();
  ref.id = kWolf;
  // Three fields of ten bits, holding 5, 7 and 0x3FF. The last has all its bits set, so the 6
  // expected later shows that the field is replaced and not merely or-ed.
  ref.packed = 5 | 7 << 10 | 0x3FF << 20;

  EXPECT_TRUE(erase_valet(kWolf));
  EXPECT_EQ(find_valet(kWolf), nullptr);
  EXPECT_EQ(party(), (std::vector<int32_t>{kFox}));
  EXPECT_FALSE(is_valet_active(kWolf));
  EXPECT_EQ(status().find_entry(kWolf), nullptr);
  // The 12.5 is gone with the status entry, so the id reads like one that was never wounded.
  EXPECT_EQ(is_valet_alive(kWolf), kFull);
  EXPECT_EQ(ref.id, 0);
  EXPECT_EQ(ref.previous, kWolf);
  EXPECT_EQ(ref.packed, 7 << 10 | 6 << 20) << "bits 0-9 cleared, bits 20-29 = level - 1";
  // The other valet is untouched.
  EXPECT_NE(find_valet(kFox), nullptr);
  // Erasing an id that is no valet still answers true.
  EXPECT_TRUE(erase_valet(kGhost));
}

TEST_F(ValetTest, EraseWithoutRunObjectsMakesNone) {
  mount_party();
  add_valet(kWolf);
  EXPECT_TRUE(erase_valet(kWolf));
  // The erase looks for the status and dungeon objects but must not create them just to find
  // nothing in them.
  EXPECT_EQ(status_object(), nullptr);
  EXPECT_EQ(dung2_object(), nullptr);
}

TEST_F(ValetTest, HitPointsLiveInTheStatusObject) {
  mount_party();
  // Id 0 is no valet and counts as dead, unlike an unknown id, which reads as full health.
  EXPECT_EQ(is_valet_alive(0), 0.0);
  EXPECT_EQ(is_valet_alive(kWolf), kFull) << "no status object";
  status().touch();
  status().bytes.present = true;
  EXPECT_EQ(is_valet_alive(kWolf), kFull) << "never wounded";
  // Reading hit points leaves the flag alone; the set_valet_hp() that follows clears it.
  EXPECT_TRUE(status().bytes.present);
  EXPECT_TRUE(set_valet_hp(kWolf, 0.5));
  EXPECT_FALSE(status().bytes.present);
  EXPECT_EQ(is_valet_alive(kWolf), 0.5);
  EXPECT_FALSE(set_valet_hp(0, 3.0));
}

TEST_F(ValetTest, TheValetMapIsASectionOfTheGameState) {
  mount_party();
  EXPECT_EQ(find_section("dvalet"), &valet_section()) << "found by its key";
  add_valet(kWolf);
  EXPECT_FALSE(valet_section().present);
  reset_variables();
  EXPECT_TRUE(valets().empty()) << "emptied by the reset";
}

TEST_F(ValetTest, ActiveSetHasNoDuplicates) {
  mount_party();
  set_valet_active(kWolf, true);
  set_valet_active(kWolf, true);
  // Id 0 is ignored, so the set below holds kWolf alone.
  set_valet_active(0, true);
  EXPECT_EQ(active_valets().get(), (id_set_t{kWolf}));
  active_valets().present = true;
  set_valet_active(kFox, false);
  EXPECT_TRUE(active_valets().present) << "removing an absent id writes nothing";
  set_valet_active(kWolf, false);
  EXPECT_TRUE(active_valets().get().empty());
}

TEST_F(ValetTest, StateForTheConsole) {
  mount_party();
  add_valet(kWolf);
  add_valet(kFox);
  add_valet(kGhost);
  party_in_valet(kFox);
  set_valet_active(kFox, true);
  set_valet_active(kGhost, true);
  struct case_t {
    int32_t id;
    double hp;  // 0: not set
    int32_t state;
  };
  // The rows run in order on one game state, so kFox is checked at full health before 0.5 is
  // stored for it. Half a hit point counts as down and 1.0 as up. When an active valet is down,
  // the state falls back to 2 if it is in the party and to 1 if it is not.
  const case_t cases[] = {
      {kImp, 0, 0},      // no valet
      {kWolf, 0, 1},     // a valet
      {kFox, 0, 3},      // active, full health
      {kFox, 0.5, 2},    // active but down: the party still holds it
      {kGhost, 0.5, 1},  // active, down, not in the party
      {kGhost, 1.0, 3},  //
  };
  for (const case_t& c : cases) {
    if (c.hp != 0) set_valet_hp(c.id, c.hp);
    EXPECT_EQ(valet_state(c.id), c.state) << c.id << " " << c.hp;
  }
  EXPECT_EQ(valet_state(0), 0);
}

}  // namespace
