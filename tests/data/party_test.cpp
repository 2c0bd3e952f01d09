/*
 * Exercises the party list: joining, leaving, removing by position, replacing and swapping, with
 * at most three members after joins. Tests load the list through members() or build it by joins,
 * then compare party() with the expected order. The active marks of valets are separate state
 * keyed by id, and operations that drop a member must clear its mark as well.
 */
#include <gtest/gtest.h>

#include "data/game_state.h"
#include "data/valet.h"
#include "party_fixture.h"

namespace party_test_cases {

using namespace party_test;
using namespace plovik::data;

constexpr int32_t A = kWolf, B = kFox, C = kImp, D = kGhost;
using ids = std::vector<int32_t>;

class PartyListTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    mount_party();
  }
  // Writes the list directly and skips the join rules, which lets tests start from duplicates or a
  // 0 entry.
  void members(ids list) { party_section().for_write() = std::move(list); }
  // Marks the party saved, so that a write shows as a cleared flag.
  void mark_saved() {
    party_section().get();
    party_section().present = true;
  }
};

TEST_F(PartyListTest, JoiningAppendsUpToThree) {
  struct case_t {
    int32_t id;
    int32_t index;
    bool added;
  };
  // The rows share one growing list, so their order matters. Membership is tested before room:
  // with A, B, C present, B still reports index 1, while the newcomer D gets -1.
  const case_t cases[] = {{A, 0, true},   {B, 1, true},  {A, 0, false}, {C, 2, true},
                          {D, -1, false}, {B, 1, false}, {0, -1, false}};
  for (const case_t& c : cases) {
    const party_joined_t r = party_in_valet(c.id);
    EXPECT_EQ(r.index, c.index) << c.id;
    EXPECT_EQ(r.added, c.added) << c.id;
  }
  EXPECT_EQ(party(), (ids{A, B, C}));
  EXPECT_FALSE(party_has_room());
  mark_saved();
  party_in_valet(D);
  EXPECT_TRUE(party_section().present) << "a refused join writes nothing";
}

TEST_F(PartyListTest, Queries) {
  members({A, B});
  EXPECT_EQ(party_count(), 2u);
  EXPECT_TRUE(party_has_room());
  EXPECT_TRUE(in_party(B));
  EXPECT_FALSE(in_party(C));
  EXPECT_FALSE(in_party(0));
  EXPECT_EQ(party_index(B), 1u);
  EXPECT_EQ(party_index(C), 0xFFFFFFFFu);
  for (auto [index, id] : {std::pair{0, A}, {1, B}, {2, 0}, {-1, 0}})
    EXPECT_EQ(party_member(index), id) << index;
}

TEST_F(PartyListTest, LeavingRemovesEveryOccurrenceAndTheActiveMark) {
  members({A, B, A});
  set_valet_active(A, true);
  EXPECT_TRUE(party_out_valet(A));
  EXPECT_EQ(party(), (ids{B}));
  EXPECT_FALSE(is_valet_active(A));

  set_valet_active(C, true);
  EXPECT_FALSE(party_out_valet(C)) << "not a member: the party is no shorter";
  EXPECT_FALSE(is_valet_active(C)) << "but the active mark goes";
  EXPECT_FALSE(party_out_valet(0));
}

TEST_F(PartyListTest, RemovingByPositionMovesLaterMembersUp) {
  members({A, B, C});
  set_valet_active(B, true);
  // C moves from position 2 to 1 below and must keep its mark, since marks follow the id.
  set_valet_active(C, true);
  EXPECT_FALSE(party_remove_at(3));
  EXPECT_FALSE(party_remove_at(-1));
  EXPECT_TRUE(party_remove_at(1));
  EXPECT_EQ(party(), (ids{A, C}));
  EXPECT_FALSE(is_valet_active(B));
  EXPECT_TRUE(is_valet_active(C));
}

TEST_F(PartyListTest, ReplacingInPlace) {
  struct case_t {
    ids before;
    int32_t index, id;
    bool result;
    ids after;
  };
  const case_t cases[] = {
      {{A, B, C}, 1, C, true, {A, C, B}},  // a member elsewhere: the two swap
      {{A, B, C}, 1, B, true, {A, B, C}},  // already there
      {{A, B}, 1, D, true, {A, D}},        // a newcomer replaces
      {{A, B}, 2, D, false, {A, B}},       // never grows
      {{A, B}, -1, D, false, {A, B}},      //
      {{A, B}, 0, 0, false, {A, B}},       //
      {{A, 0}, 1, C, true, {A, C}},        //
  };
  for (const case_t& c : cases) {
    members(c.before);
    // Marked again for each case, because an earlier replacement may have cleared it.
    set_valet_active(B, true);
    EXPECT_EQ(party_set_at(c.index, c.id), c.result) << c.index << " " << c.id;
    EXPECT_EQ(party(), c.after) << c.index << " " << c.id;
    // Testing c.result first keeps the refused indexes -1 and 2 away from the vector access. In
    // the first case B only moves to position 2, so it is still a member and keeps its mark; when
    // D takes its place, the mark goes.
    const bool replaced = c.result && c.before[static_cast<size_t>(c.index)] == B && !in_party(B);
    EXPECT_EQ(is_valet_active(B), !replaced) << "the replaced member leaves the active set";
  }
}

TEST_F(PartyListTest, Swaps) {
  members({A, B, C});
  EXPECT_TRUE(swap_valet(A, C));
  EXPECT_EQ(party(), (ids{C, B, A}));
  EXPECT_FALSE(swap_valet(A, D));
  EXPECT_FALSE(swap_valet(0, A));
  // Positions 0 and 1 of {C, B, A} trade places, giving {B, C, A}; the refused swaps after it must
  // leave that order alone.
  EXPECT_TRUE(party_swap_at(0, 1));
  EXPECT_EQ(party(), (ids{B, C, A}));
  EXPECT_FALSE(party_swap_at(0, 3));
  EXPECT_FALSE(party_swap_at(-1, 0));
  EXPECT_EQ(party(), (ids{B, C, A}));
}

}  // namespace
