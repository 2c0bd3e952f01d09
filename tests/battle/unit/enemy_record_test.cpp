// The enemy's "npc" block: its round trip with none, one and three carried
// items, the reading rules of short and older forms, and damaged blocks,
// which leave the defaults and say so in the log.
#include "battle/unit/enemy_record.h"

#include <cmath>
#include <string>

#include "data/document_codec.h"
#include "enemy_fixture.h"

namespace enemy_record_test {

using namespace enemy_fixture;
using unit::enemy_state_t;

// A state that differs from the initial one in every saved field.
enemy_state_t sample_state(size_t item_count) {
  // The values are chosen apart from the defaults and from each other, for example level 6, best 9
  // and base 4, so a field lost or swapped on the way shows up.
  enemy_state_t s = enemy_state_t::initial();
  s.levels = {6, 9, 0};
  s.base_level = 4;
  s.hp = 42.5;
  s.changed_race = race_of_kind(4);
  s.carried = 17;
  data::add_condition(s.own, kStatHp, 3, 2.5);
  data::add_condition(s.own, kSilent, 0, 7.0);
  for (size_t i = 0; i < item_count; ++i) {
    // Even positions are consumables, odd ones weapons. With three items: a stack of 1, a weapon
    // of level 3 and a stack of 3, so both kinds of item pass through the block.
    data::item_t item(data::find_unit_record(i % 2 ? kWeapon : kConsumable), 0);
    if (item.is_equipment())
      item.set_level(static_cast<int32_t>(i) + 2);
    else
      item.set_count(static_cast<int32_t>(i) + 1);
    s.items.push_back(item);
  }
  return s;
}

TEST_F(EnemyTest, TheSavedFormRoundTripsWithNoneOneAndThreeCarriedItems) {
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}}) {
    const enemy_state_t saved = sample_state(count);
    const std::vector<uint8_t> bytes = unit::encode_enemy_state(saved);

    // Element 8: null, the one item's array, or "" and one array per item.
    const pdlValue root = pdl_decode_range(bytes, false);
    ASSERT_TRUE(root.is_array());
    // The own set fills elements 0 to 2. Then come level, best level, HP, the reserved item id,
    // the changed race, the items, the base level and, as element 10, the carried amount.
    ASSERT_EQ(root.size(), 11u);
    const pdlValue& items = *root.at(8);
    if (count == 0) {
      EXPECT_EQ(items.scalar_kind(), pdl_null);
    } else if (count == 1) {
      // A single item is not wrapped in a list: element 8 is the item's own array and begins with
      // the item's id. From two items on, a leading string takes index 0, which is why the size is
      // count + 1 and the items start at index 1.
      ASSERT_TRUE(items.is_array());
      EXPECT_EQ(items.at(0)->as_int_or(0), kConsumable);
    } else {
      ASSERT_TRUE(items.is_array());
      ASSERT_EQ(items.size(), count + 1);
      EXPECT_EQ(items.at(0)->as_string().to_std_string(), "");
      for (size_t i = 1; i <= count; ++i) EXPECT_TRUE(items.at(i)->is_array()) << i;
    }
    EXPECT_EQ(root.at(6)->as_int_or(-1), 0) << "the reserved item id";

    // Decoding starts from the initial state, so each value checked below must have come from the
    // bytes. The decoder returns the reason for a refusal, and an empty text when it accepts the
    // block.
    enemy_state_t read = enemy_state_t::initial();
    ASSERT_EQ(unit::decode_enemy_state(bytes, read), "") << count;
    EXPECT_EQ(read.levels.level, 6);
    EXPECT_EQ(read.levels.best_level, 9);
    EXPECT_EQ(read.base_level, 4);
    EXPECT_EQ(read.hp, 42.5);
    EXPECT_EQ(read.changed_race, race_of_kind(4));
    EXPECT_EQ(read.carried, std::optional<int32_t>(17));
    EXPECT_EQ(data::condition_ids(read.own), data::condition_ids(saved.own));
    EXPECT_EQ(read.own.size(), 2u);
    // The entries are told apart by condition id, so the check doesn't depend on the order in
    // which the set is walked.
    for (const auto& [kind, entry] : read.own)
      EXPECT_EQ(entry.turns, entry.condition_id == kStatHp ? 2.5 : 7.0);
    ASSERT_EQ(read.items.size(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE(read.items[i] == saved.items[i]) << count << " " << i;
  }
}

TEST_F(EnemyTest, AnAbsentAmountAndNoItemsSaveAsNull) {
  enemy_state_t s = enemy_state_t::initial();
  const std::vector<uint8_t> bytes = unit::encode_enemy_state(s);
  const pdlValue root = pdl_decode_range(bytes, false);
  EXPECT_EQ(root.at(8)->scalar_kind(), pdl_null);
  EXPECT_EQ(root.at(10)->scalar_kind(), pdl_null);
  // Decoding into a filled state shows that null elements and an empty set clear the old amount,
  // items and passives instead of leaving them in place.
  enemy_state_t read = sample_state(1);
  ASSERT_EQ(unit::decode_enemy_state(bytes, read), "");
  EXPECT_FALSE(read.carried);
  EXPECT_TRUE(read.items.empty());
  EXPECT_TRUE(read.own.empty());
  EXPECT_EQ(read.hp, data::kFullHp);
}

// A document of one array written element by element.
template <class Fill>
std::vector<uint8_t> document(Fill fill) {
  pdlWriter w(pdlWriter::array_root);
  fill(w);
  return w.finish();
}

// Writes elements 0 to 2, so the next value put by a case lands on element 3, the level. Leaving
// this out would shift everything after it by three.
void empty_own_set(pdlWriter& w) { data::codec::encode_conditions(w, data::condition_set_t{}); }

TEST_F(EnemyTest, ShortAndOlderFormsReadByTheirRules) {
  struct case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t level, best, base;
    size_t items;
    std::optional<int32_t> carried;
  };
  // Expected values are level, best level, base level, number of items and carried amount. A block
  // may end after any of the elements tried here; what is absent takes a default, and an absent
  // base level takes the level.
  const case_t cases[] = {
      {"only the own set", document(empty_own_set), 1, 1, 1, 0, std::nullopt},
      {"a level below the best, no base level", document([](pdlWriter& w) {
         empty_own_set(w);
         // Level 3 with a best of 2 contradicts itself; the best level is raised to 3.
         w.put_int(3);
         w.put_int(2);
       }),
       3, 3, 3, 0, std::nullopt},
      {"the reserved item id of a record, array ending before element 8", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(2);
         w.put_int(2);
         w.put_double(10.0);
         // This is element 6. It yields an item just when the array stops before element 8 and the
         // id names a record; the next two cases drop one condition each.
         w.put_int(kConsumable);
       }),
       2, 2, 2, 1, std::nullopt},
      {"a reserved item id naming no record", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(2);
         w.put_int(2);
         w.put_double(10.0);
         w.put_int(0x02777777);
       }),
       2, 2, 2, 0, std::nullopt},
      {"element 8 present: the reserved id is not used", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(2);
         w.put_int(2);
         w.put_double(10.0);
         w.put_int(kConsumable);
         w.put_int(0);
         w.put_null();
       }),
       2, 2, 2, 0, std::nullopt},
      {"a list whose non-array entries are passed over and an amount that is no integer",
       document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(4);
         w.put_int(5);
         w.put_double(10.0);
         w.put_int(0);
         w.put_int(0);
         {
           // The inner scope ends the list before elements 9 and 10 go into the outer array. Of
           // its four entries the string and the number are passed over, which leaves two items.
           auto list = w.open_array();
           list.put_string("");
           list.put_int(12);
           data::codec::encode_item(list, data::item_t(data::find_unit_record(kConsumable), 0));
           data::codec::encode_item(list, data::item_t(data::find_unit_record(kWeapon), 0));
         }
         w.put_int(-7);
         // A string of digits isn't converted, so the amount counts as absent, while the negative
         // base level before it is taken as it stands.
         w.put_string("9");
       }),
       4, 5, -7, 2, std::nullopt},
      {"an amount of 0 is present", document([](pdlWriter& w) {
         empty_own_set(w);
         // Fills elements 3 to 6. Two more values and a null-checked list follow, so that the
         // final 0 is element 10: an amount of 0 must read as present, which differs from no
         // amount at all.
         for (int i = 0; i < 4; ++i) w.put_int(1);
         w.put_int(0);
         w.put_null();
         w.put_int(1);
         w.put_int(0);
       }),
       1, 1, 1, 0, 0},
  };
  for (const case_t& c : cases) {
    enemy_state_t read = enemy_state_t::initial();
    ASSERT_EQ(unit::decode_enemy_state(c.bytes, read), "") << c.what;
    EXPECT_EQ(read.levels.level, c.level) << c.what;
    EXPECT_EQ(read.levels.best_level, c.best) << c.what;
    EXPECT_EQ(read.base_level, c.base) << c.what;
    EXPECT_EQ(read.items.size(), c.items) << c.what;
    EXPECT_EQ(read.carried, c.carried) << c.what;
    // Experience is brought into the band of the level.
    EXPECT_GE(read.levels.experience, data::level_exp(read.levels.level)) << c.what;
  }
}

TEST_F(EnemyTest, DamagedBlocksAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = unit::encode_enemy_state(sample_state(3));
  struct case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;  // a part of the reason
  };
  // Each case is sound up to one bad element, and the reason must name that element. This ties a
  // refusal to the check meant, not to some other fault in the bytes.
  const case_t cases[] = {
      {"no bytes", {}, ""},
      {"an object root",
       [] {
         pdlWriter w(pdlWriter::object_root);
         w.put_string("level");
         w.put_int(3);
         return w.finish();
       }(),
       "no array"},
      {"the own set is a number", document([](pdlWriter& w) { w.put_int(5); }), "own passives"},
      {"level 0", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(0);
       }),
       "levels"},
      {"a best level past the cap", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(3);
         // The cap is 0x7FFF, or 32767. A best level beyond it is refused here, whereas a
         // contradiction within the range, such as a best below the level, is repaired.
         w.put_int(40000);
       }),
       "levels"},
      {"HP not a number", document([](pdlWriter& w) {
         empty_own_set(w);
         w.put_int(3);
         w.put_int(3);
         w.put_double(std::nan(""));
       }),
       "HP"},
      {"a carried stack of no units", document([](pdlWriter& w) {
         empty_own_set(w);
         // Elements 3 to 5, then two zeros for 6 and 7, so the array opened next is element 8 and
         // is read as a single item.
         for (int i = 0; i < 3; ++i) w.put_int(1);
         w.put_int(0);
         w.put_int(0);
         auto item = w.open_array();
         item.put_int(kConsumable);
         item.put_uint(0);
         item.put_int(0);
       }),
       "carried item"},
  };
  for (const case_t& c : cases) {
    enemy_state_t read = enemy_state_t::initial();
    const std::string reason = unit::decode_enemy_state(c.bytes, read);
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
  // Every cut of a good block is damaged, and none reads past its end.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // The cut runs from 0 to one byte short of the whole. Each part is copied to its own vector,
    // so the buffer really ends at the cut.
    const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    enemy_state_t read = enemy_state_t::initial();
    EXPECT_NE(unit::decode_enemy_state(part, read), "") << cut;
  }
}

TEST_F(EnemyTest, TheRecordDecodesOnceAtItsFirstAccessAndLogsADamagedBlock) {
  unit::enemy_record_t record(0x20000123u);
  // Loading just stores the bytes. The first `get()` decodes them, which is why the record is
  // still undecoded here but its bytes count as valid.
  record.load_bytes(unit::encode_enemy_state(sample_state(1)));
  EXPECT_FALSE(record.decoded());
  EXPECT_TRUE(record.bytes_valid());
  EXPECT_EQ(record.get().levels.level, 6);
  EXPECT_TRUE(record.decoded());
  EXPECT_FALSE(record.materialise()) << "decoded once";
  // Asking for write access marks the stored bytes as stale; `saved_bytes()` then encodes the
  // state again and makes them valid.
  record.for_write().hp = 3.0;
  EXPECT_FALSE(record.bytes_valid());
  enemy_state_t again = enemy_state_t::initial();
  ASSERT_EQ(unit::decode_enemy_state(record.saved_bytes(), again), "");
  EXPECT_EQ(again.hp, 3.0);
  EXPECT_TRUE(record.bytes_valid());

  std::vector<uint8_t> cut = unit::encode_enemy_state(sample_state(3));
  cut.resize(cut.size() / 2);
  unit::enemy_record_t damaged(0x20000124u);
  damaged.load_bytes(cut);
  // Cleared before the first `get()`, because the message is logged by the decoding and not by
  // `load_bytes`.
  clear_log();
  const enemy_state_t& state = damaged.get();
  EXPECT_EQ(state.levels.level, 1);
  EXPECT_EQ(state.hp, data::kFullHp);
  EXPECT_TRUE(state.items.empty());
  EXPECT_TRUE(state.own.empty());
  EXPECT_EQ(count_lines("0x20000124"), 1u);
  EXPECT_EQ(count_lines("damaged"), 1u);
  // Until something changes, the bytes that came are the bytes kept.
  EXPECT_EQ(damaged.saved_bytes(), cut);
}

}  // namespace enemy_record_test
