/*
 * Loads encoded bytes into the shortcut, party and player sections and checks what the accessors
 * decode from them. A section keeps its stored bytes, shown by `present`, while it is only read,
 * and gives them up once write access is asked for. The sections outlive a single test, so the
 * fixture installs the decoders before each one and resets the sections after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/game_document.h"
#include "data/game_state.h"
#include "plib/pdl.h"

namespace save_sections_test {

using namespace plovik::data;

class SaveSections : public ::testing::Test {
 protected:
  void SetUp() override { install_section_decoders(); }
  void TearDown() override {
    shortcut_section().reset();
    existing_players().reset();
    party_section().reset();
  }

  static std::vector<uint8_t> pairs(int n) {
    pdlWriter w(pdlWriter::array_root);
    for (int i = 0; i < n; ++i) w.put_int64(static_cast<uint32_t>(100 + i), static_cast<uint32_t>(i));
    return w.finish();
  }
};

TEST_F(SaveSections, ShortcutSlotsFillFromTheFirstTenElements) {
  struct case_t {
    int elements;
    int filled;
  };
  // The order matters: the load of 0 elements comes after full ones, so slots kept from an earlier
  // load would show.
  for (const case_t c : {case_t{3, 3}, case_t{12, 10}, case_t{10, 10}, case_t{0, 0}}) {
    shortcut_section().load_bytes(pairs(c.elements));
    const shortcuts_t& slots = shortcuts();
    for (int i = 0; i < 10; ++i) {
      // With 3 elements slots 0 to 2 hold {100, 0}, {101, 1}, {102, 2} and the rest are zero; with
      // 12 the last two elements are dropped.
      const shortcut_t expected = i < c.filled ? shortcut_t{100 + i, i} : shortcut_t{0, 0};
      EXPECT_EQ(slots[i], expected) << c.elements << " elements, slot " << i;
    }
  }
}

TEST_F(SaveSections, ASaveWithoutShortcutsGivesTenEmptySlots) {
  shortcut_section().reset();
  for (const shortcut_t& slot : shortcuts()) EXPECT_EQ(slot, (shortcut_t{0, 0}));
}

TEST_F(SaveSections, OnlyAChangeMakesTheSectionEncodeAnew) {
  shortcut_section().load_bytes(pairs(3));
  (void)shortcuts();
  EXPECT_TRUE(shortcut_section().present) << "a read keeps the stored bytes";
  shortcuts_for_write()[4] = {7, 1};
  EXPECT_FALSE(shortcut_section().present);
  EXPECT_EQ(shortcuts()[4], (shortcut_t{7, 1}));
  EXPECT_EQ(shortcuts()[0], (shortcut_t{100, 0}));

  pdlWriter party(pdlWriter::array_root);
  party.put_int(3);
  party.put_int(5);
  party_section().load_bytes(party.finish());
  // Asking for write access is enough: nothing is assigned here, yet `present` is false
  // afterwards.
  EXPECT_EQ(party_for_write(), (std::vector<int32_t>{3, 5}));
  EXPECT_FALSE(party_section().present);
}

TEST_F(SaveSections, ValetIdZeroDoesNotExist) {
  pdlWriter w(pdlWriter::array_root);
  for (int32_t id : {4, 0, 9, 4}) w.put_int(id);
  existing_players().load_bytes(w.finish());
  // Of 4, 0, 9, 4 the zero is left out and the repeated 4 counts once.
  EXPECT_EQ(existing_valets(), (id_set_t{4, 9}));
  EXPECT_TRUE(existing_players().present);
}

}  // namespace
