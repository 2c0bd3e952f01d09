/*
 * Checks that the whole game state survives being written to a document and read back, and that
 * damaged documents leave the current state alone. Most cases start from the document of a reset
 * state, swap or drop members, load the result and inspect the global sections. Members other than
 * the floor context are mostly binary blocks that hold documents of their own, which a load keeps
 * undecoded until first access. The state is global, and building a test document resets it, so
 * documents have to be built before the state a test wants to keep. The last test covers the field
 * readers alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/document_codec.h"
#include "data/document_fields.h"
#include "data/dungeon.h"
#include "data/game_document.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "game_fixture.h"

namespace game_document_test {

using namespace plovik::data;
using game_test::GameTest;
using bytes_t = std::vector<uint8_t>;
using fill_t = std::function<void(pdlWriter&)>;

constexpr int32_t kHero = game_test::kHero;
constexpr int32_t kValet = game_test::kValet;

// The writer's key order.
const char* const kKeys[] = {"inf",    "ivalue", "fvalue",  "svalue",   "pc",       "exist",
                             "dvalet", "pvalet", "avalet",  "cvalet",   "vyriki",   "ryriki",
                             "rdrp",   "items",  "strage",  "delivery", "shortcut", "kill",
                             "bexp",   "status", "dungeon", "dung2",    "result",   "battle"};

// A complete document holding one root array.
bytes_t block(const fill_t& fill) {
  pdlWriter w(pdlWriter::array_root);
  fill(w);
  return w.finish();
}
// The bytes move into the returned function, so it can outlive the caller's buffer and run more
// than once.
fill_t binary(bytes_t bytes) {
  return [bytes = std::move(bytes)](pdlWriter& w) { w.put_binary(bytes); };
}
// The inner document is built here, at once, and not when the returned function runs. Captures by
// reference inside fill therefore need to live only until this call returns.
fill_t section(const fill_t& fill) { return binary(block(fill)); }

// Has to match what the store_battle hook in fill_state encodes, because the restore test compares
// the loaded battle bytes with it. Change the two together.
const bytes_t kBattle = {0x08, 0x14, 0x01, 0x14, 0x02, 0x80};

class GameDocumentTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mount_game();
    install_section_decoders();
  }

  // Every member of a reset game state's document, as written.
  std::map<std::string, bytes_t> reset_members() {
    // This wipes the global game state, and document() calls this method. A test that sets up
    // state first and builds a document afterwards loses that state.
    reset_all();
    const bytes_t doc = game_data_bytes();
    std::map<std::string, bytes_t> members;
    const pdlValue root = pdl_decode_range(doc, false);
    for (const char* key : kKeys)
      if (const pdlValue* v = root.find(key)) {
        // Members that are not binary are left out of the map. The floor context under "inf" is a
        // plain array, which is why document() encodes it separately.
        const pdl_binary_t b = pdl_get_binary(*v);
        if (b.ok) members[key] = bytes_t(b.begin, b.end);
      }
    return members;
  }

  // The reset state's document with members replaced (or added) and left out.
  bytes_t document(const std::map<std::string, fill_t>& replaced, const std::set<std::string>& omitted = {}) {
    const std::map<std::string, bytes_t> base = reset_members();
    pdlWriter w;
    {
      // The object closes when root goes out of scope, so this block has to end before finish is
      // called on the writer.
      auto root = w.open_object();
      std::set<std::string> done;
      for (const char* key : kKeys) {
        // Omission is tested before replacement, and an omitted key is not added to done. A key
        // given in both arguments would thus be skipped here but appended by the second loop, so
        // pass it in only one of them.
        if (omitted.count(key)) continue;
        auto it = replaced.find(key);
        if (it != replaced.end()) {
          root.put_string(key);
          it->second(root);
          done.insert(key);
        } else if (std::string(key) == "inf") {
          auto inf = root.open_keyed_array("inf");
          // A default floor context stands in when the test gives none, since a document without
          // "inf" is refused.
          codec::encode_floor_context(inf, floor_context_t{});
        } else if (auto b = base.find(key); b != base.end()) {
          root.put_string(key);
          root.put_binary(b->second);
        }
      }
      // Keys the writer does not know, such as "svalet" and "extra", did not come up in the loop
      // above and land at the end of the object.
      for (const auto& [key, fill] : replaced) {
        if (done.count(key)) continue;
        root.put_string(key);
        fill(root);
      }
    }
    return w.finish();
  }

  // A game state that touches every section.
  void fill_state() {
    set_ivalue(kMoney, 12345);
    // Values here are picked to show losses in the encoding: negative numbers, fractions, counts
    // beyond 16 bits and unsigned values above the signed range. A replacement should keep that
    // property, and the expected values in ALoadRestoresEverySection have to follow.
    set_ivalue(40, -7);
    set_ivalue(kDungeonSeed0, 99);
    set_fvalue(2, 1.5);
    set_fvalue(3, 4.0);
    set_string(1, "name");
    player_section().for_write() = {12, 15, 3000};
    existing_players().for_write() = {kHero, 5};
    valet_t valet;
    valet.unit_id = kValet;
    valet.level = 4;
    valet.best_level = 6;
    valet.experience = 100;
    valet.youkon = {0, 1, -2, 300};
    valet_section().for_write()[kValet] = valet;
    party_section().for_write() = {kValet, 0};
    active_valets().for_write().insert(kValet);
    capture_map().for_write()[game_test::kBrute] = 2;
    youriki_values().for_write()[kValet] = 300;
    youriki_ranks().for_write()[kValet] = 2;
    drop_stream_section().for_write().streams[0] = {0x12345678, 0x9ABCDEF0, true, 42};
    drop_stream_section().for_write().streams[1] = {1, 0, false, 0};

    inventory_t& bag = bag_for_write();
    item_t sword(game_test::kSword, 2);
    // One field serves as owner or as count. The sword reads it back through owner(), while the
    // potion and the herb use it as a stack size.
    sword.count_or_owner = kHero;
    sword.set_level(3);
    sword.append[0] = 1;
    sword.flags |= kItemSealed;
    sword.spare2 = 0x80;
    bag.items.push_back(sword);
    item_t potion(game_test::kPotion, 2);
    potion.set_count(3);
    potion.set_rot(0.5f);
    bag.items.push_back(potion);
    item_t herb(game_test::kHerb, 2);
    // 70000 does not fit in 16 bits, so a count cut to that width would come back as 4464.
    herb.set_count(70000);
    bag.items.push_back(herb);
    bag.items.push_back(item_t(game_test::kShield, 1));
    storage_for_write().items.push_back(item_t(game_test::kArmor, 2));
    delivery_for_write().items.push_back(item_t(game_test::kScroll, 1));
    shortcut_section().for_write()[0] = {game_test::kPotion, -1};
    shortcut_section().for_write()[9] = {5, 6};
    kill_set().for_write() = {game_test::kBrute};
    best_experience().for_write() = {{0, 500}, {kValet, 80}};

    status_values_t& s = status().for_write();
    s.hp = 35.5;
    s.mp = 4;
    s.second_amount = 7;
    s.third_amount = -1;
    add_condition(s.passives, game_test::kPoison, 1, 3.0);
    status_entry_t& entry = status().entry(kValet);
    entry.hp = 12.25;
    add_condition(entry.passives, game_test::kSleep, 1, 2.5);
    // The entry can carry encoded bytes beside its fields. Marking them absent makes the writer
    // encode the fields just set; otherwise older bytes could be saved in their place.
    entry.bytes.present = false;

    dungeon_values_t& d = dungeon().touch();
    d.appraisal.states[game_test::kScroll] = lazy_state_map_t::kIdentified;
    d.appraisal.states[game_test::kShield] = lazy_state_map_t::kUnidentified;
    d.pairs[3] = {0xFFFFFFFFu, -4};
    d.ints_a = {-1, 2, -3, 4};
    d.last = 9;

    dung2_t& d2 = dung2();
    d2.first_value = 5;
    // The second weight has its top bit set, so it comes back correctly only if it is treated as
    // unsigned all the way.
    d2.weighted = {{5, 10}, {6, 0x80000000u}};
    d2.queue = {7, 8};
    d2.assign_pair(2, 1, -1);
    d2.unit = {0x123, 0x3FF00400, 0};
    d2.second_value = -1;

    result_section().for_write() = {2, 40, battle_result_t::kSacrifice, true};
    floor_context() = {2, 3, 7, true};
    // The battle member comes from this hook and not from a section. It stays installed after the
    // call, so a test that wants to see loaded battle bytes has to clear it.
    game_state_hooks().store_battle = [](pdlWriter& w) {
      w.open_container(pdl_array);
      w.put_int(1);
      w.put_int(2);
      return true;
    };
  }
};

TEST_F(GameDocumentTest, AStateWrittenReadAndWrittenAgainGivesTheSameBytes) {
  fill_state();
  const bytes_t first = game_data_bytes();
  ASSERT_TRUE(read_game_data(first));
  // The new dungeon object draws its identifiers from the loaded integers.
  for (section_base_t* s : sections()) {
    // Only the integers may be decoded by the load itself, because making the dungeon object reads
    // them.
    if (std::string(s->key()) != "ivalue") {
      EXPECT_FALSE(s->parsed) << s->key() << " waits for its first access";
    }
  }
  // This save has to come before any touch below. It proves that undecoded blocks are passed
  // through unchanged, which a decoded section could no longer show.
  const bytes_t second = game_data_bytes();
  EXPECT_EQ(second, first) << "an untouched load saves byte for byte";
  // Runs to a failure only when the bytes differ, and then reports just the first position. If one
  // document is a prefix of the other, no position is reported and only the comparison above
  // fails.
  for (size_t i = 0; i < std::min(first.size(), second.size()); ++i)
    if (first[i] != second[i]) {
      ADD_FAILURE() << "first difference at " << i << " of " << first.size();
      break;
    }

  // Everything decoded and encoded again still gives the same bytes.
  for (section_base_t* s : sections()) s->touch();
  status().touch();
  status().find_entry(kValet)->bytes.present = false;
  dungeon().touch();
  EXPECT_EQ(game_data_bytes(), first);
}

TEST_F(GameDocumentTest, ALoadRestoresEverySection) {
  fill_state();
  const bytes_t doc = game_data_bytes();
  // Without the hook, the battle bytes checked at the end can come only from the document.
  // Clearing it after the save is essential, since the save needs it.
  game_state_hooks().store_battle = nullptr;
  reset_all();
  ASSERT_TRUE(read_game_data(doc));

  EXPECT_EQ(get_ivalue(kMoney), 12345);
  EXPECT_EQ(get_ivalue(40), -7);
  EXPECT_EQ(get_fvalue(2), 1.5);
  EXPECT_EQ(std::string(get_string(1).c_str()), "name");
  EXPECT_EQ(player().experience, 3000);
  EXPECT_EQ(existing_players().get(), (id_set_t{kHero, 5}));
  ASSERT_NE(find_valet(kValet), nullptr);
  EXPECT_EQ(find_valet(kValet)->best_level, 6);
  EXPECT_EQ(find_valet(kValet)->youkon[3], 300);
  EXPECT_EQ(party(), (std::vector<int32_t>{kValet, 0}));
  EXPECT_EQ(drop_streams().streams[0].seed_b, 0x9ABCDEF0u);
  EXPECT_EQ(drop_streams().streams[0].counter, 42);

  const inventory_t& b = bag();
  ASSERT_EQ(b.size(), 4u);
  // fill_state sets no limit, so 15 is the one the reset bag had, carried through the document.
  EXPECT_EQ(b.limit, 15);
  EXPECT_EQ(b[0].owner(), kHero);
  EXPECT_EQ(b[0].level(), 3);
  EXPECT_EQ(b[0].append[0], 1);
  EXPECT_TRUE(b[0].is_sealed());
  EXPECT_EQ(b[0].spare2, 0x80);
  // These bits tell the reader which optional elements follow in a saved item. They belong to the
  // document and are cleared once the item is in memory.
  EXPECT_EQ(b[0].flags & (kItemSavedOwner | kItemSavedLevel | kItemSavedAppends), 0);
  EXPECT_TRUE(b[0].unit) << "the record is looked up by id";
  EXPECT_EQ(b[1].rot(), 0.5f);
  EXPECT_EQ(b[2].count(), 70000);
  EXPECT_FALSE(b[3].peek_identified());
  EXPECT_EQ(delivery().limit, -1);
  EXPECT_EQ(shortcuts()[0], (shortcut_t{game_test::kPotion, -1}));

  ASSERT_NE(status_object(), nullptr);
  EXPECT_EQ(status().get().hp, 35.5);
  EXPECT_EQ(status().get().third_amount, -1);
  EXPECT_EQ(condition_ids(status().get().passives), std::vector<int32_t>{game_test::kPoison});
  ASSERT_NE(status().find_entry(kValet), nullptr);
  EXPECT_EQ(status().find_entry(kValet)->hp, 12.25);
  EXPECT_EQ(condition_ids(status().find_entry(kValet)->passives), std::vector<int32_t>{game_test::kSleep});

  ASSERT_NE(dungeon_object(), nullptr);
  EXPECT_EQ(dungeon().get().appraisal.state_of(game_test::kScroll), lazy_state_map_t::kIdentified);
  EXPECT_EQ(dungeon().get().appraisal.state_of(game_test::kShield), lazy_state_map_t::kUnidentified);
  EXPECT_EQ(dungeon().get().pairs.at(3), (std::pair<uint32_t, int32_t>{0xFFFFFFFFu, -4}));
  EXPECT_EQ(dungeon().get().ints_a, (std::array<int32_t, 4>{-1, 2, -3, 4}));

  ASSERT_NE(dung2_object(), nullptr);
  EXPECT_EQ(dung2().weighted.size(), 2u);
  EXPECT_EQ(dung2().weighted[1].weight, 0x80000000u);
  EXPECT_EQ(dung2().queue, (std::deque<uint32_t>{7, 8}));
  EXPECT_EQ(dung2().unit.packed, 0x3FF00400);
  EXPECT_EQ(dung2().second_value, -1);

  EXPECT_EQ(result().flags, battle_result_t::kSacrifice);
  EXPECT_TRUE(result().marker);
  EXPECT_EQ(floor_context().maze_rank, 3);
  EXPECT_EQ(floor_context().dungeon_mode, 2);
  EXPECT_TRUE(floor_context().floor_flag);
  EXPECT_EQ(battle_bytes(), kBattle);
}

TEST_F(GameDocumentTest, TheFloorContextFollowsItsReadingRules) {
  struct case_t {
    std::vector<int> elements;  // -1 true, -2 false
    int32_t rank, option, mode;
  };
  // The elements are a flag, the option, the rank, the mode and a second flag. In the first row
  // the rank 9 is cut to 3. In the second a rank of 0 becomes 1 because the mode is 1. In the
  // third the list stops after a true flag, so the rank becomes 1 and the rest stay 0.
  const case_t cases[] = {
      {{-1, 7, 9, 0, -2}, 3, 7, 0},  // the rank is capped at 3
      {{-2, 0, 0, 1, -2}, 1, 0, 1},  // a mode forces at least 1
      {{-1}, 1, 0, 0},               // a missing rank defaults to the flag
      {{}, 0, 0, 0},
  };
  for (const case_t& c : cases) {
    const bytes_t doc = document({{"inf", [&](pdlWriter& w) {
                                     auto a = w.open_array();
                                     for (int e : c.elements) e < 0 ? a.put_bool(e == -1) : a.put_int(e);
                                   }}});
    ASSERT_TRUE(read_game_data(doc));
    EXPECT_EQ(floor_context().maze_rank, c.rank) << c.elements.size();
    EXPECT_EQ(floor_context().floor_option, c.option);
    EXPECT_EQ(floor_context().dungeon_mode, c.mode);
  }
}

TEST_F(GameDocumentTest, ItemListsReadTheirLimitAndTheSavedEquipmentBits) {
  // Flag byte 0x47 with owner 12 and appends [0, 5] is written as 0x43.
  item_t sword(game_test::kSword, 0);
  sword.flags = 0x47;
  sword.count_or_owner = 12;
  sword.append[1] = 5;
  pdlWriter w(pdlWriter::array_root);
  codec::encode_item(w, sword);
  EXPECT_EQ(w.finish(), (bytes_t{0x08, 0x08, 0x34, 0x01, 0x00, 0x00, 0x03, 0x15, 0x43, 0x14, 0x0C, 0x04, 0x14,
                                 0x05, 0x80, 0x80}));

  const bytes_t doc = document({
      {"items", section([](pdlWriter& w) {
         { auto limit = w.open_array(); }
         auto item = w.open_array();
         item.put_int(game_test::kSword);
         // 0x43 announces an owner and the appends but no level, so the three numbers after it are
         // the owner 12 and the appends 0 and 5. Reading takes the announcing bits away, which
         // leaves flags of 0x01 and a level of 0.
         item.put_uint(0x43);
         item.put_int(12);
         item.put_int(0);
         item.put_int(5);
       })},
      {"strage", section([](pdlWriter& w) {
         w.put_uint(30);
         w.put_int(4);  // not an item: skipped
         auto item = w.open_array();
         item.put_int(game_test::kMissing);
         item.put_uint(0x10);
         item.put_int(2);
       })},
      {"delivery", section([](pdlWriter& w) { w.put_uint(7); })},
  });
  ASSERT_TRUE(read_game_data(doc)) << (lines().empty() ? "" : lines().back());
  EXPECT_EQ(bag().limit, 0) << "a limit element that is an array";
  ASSERT_EQ(bag().size(), 1u);
  EXPECT_EQ(bag()[0].flags, 0x01);
  EXPECT_EQ(bag()[0].owner(), 12);
  EXPECT_EQ(bag()[0].level(), 0);
  EXPECT_EQ(bag()[0].append[0], 0);
  EXPECT_EQ(bag()[0].append[1], 5);
  EXPECT_EQ(storage().limit, 30);
  ASSERT_EQ(storage().size(), 1u);
  EXPECT_FALSE(storage()[0].unit) << "an id without a record keeps no record";
  EXPECT_EQ(storage()[0].count(), 2);
  EXPECT_EQ(delivery().limit, -1) << "the delivery list never has a limit";
}

TEST_F(GameDocumentTest, Dung2SkipsPartialAndEmptyEntries) {
  const bytes_t doc = document({{"dung2", [](pdlWriter& w) {
                                   auto a = w.open_array();
                                   a.put_int(4);
                                   {
                                     auto list = a.open_array();
                                     // The leading 2 yields no entry. After it come the pair 5 and
                                     // 10, which is kept, the pair 0 and 3, which is dropped for
                                     // its id of 0, and an 8 with no partner, which is dropped
                                     // too.
                                     for (int v : {2, 5, 10, 0, 3, 8}) list.put_uint(v);
                                   }
                                   a.put_true();
                                   a.put_int(1);
                                   a.put_uint_s(0xFFFFFFFFu);
                                   a.put_int(2);
                                   // The two halves of this one 64-bit element become the unit's
                                   // id, 0x55, and its packed value, 0x3FF00000.
                                   a.put_int64(0x55, 0x3FF00000);
                                   {
                                     auto queue = a.open_array();
                                     // An entry with all bits set counts as empty, so only the 9
                                     // reaches the queue.
                                     queue.put_uint(0xFFFFFFFFu);
                                     queue.put_uint(9);
                                   }
                                   a.put_int(6);
                                   auto pairs = a.open_array();
                                   {
                                     // This array has to close before the next one opens, hence
                                     // the braces. Its key of 0 marks it as empty and it leaves no
                                     // pair behind. The arrays declared after it close in reverse
                                     // order at the end of the function, which is the nesting the
                                     // writer needs.
                                     auto zero = pairs.open_array();
                                     zero.put_int(0);
                                   }
                                   auto pair = pairs.open_array();
                                   pair.put_int(3);
                                   pair.put_uint_s(0xFFFFFFFEu);
                                   pair.put_int(-9);
                                 }}});
  ASSERT_TRUE(read_game_data(doc));
  ASSERT_NE(dung2_object(), nullptr);
  const dung2_t& d = dung2();
  ASSERT_EQ(d.weighted.size(), 1u);
  EXPECT_EQ(d.weighted[0].id, 5);
  EXPECT_EQ(d.weighted[0].weight, 10u);
  EXPECT_TRUE(d.flag);
  EXPECT_EQ(d.second_value, -1);
  EXPECT_EQ(d.unit.id, 0x55);
  EXPECT_EQ(d.unit.packed, 0x3FF00000);
  EXPECT_EQ(d.queue, std::deque<uint32_t>{9});
  EXPECT_EQ(d.fifth_value, 6);
  ASSERT_EQ(d.pairs.size(), 1u);
  EXPECT_EQ(d.pairs.at(3), (std::pair<uint32_t, int32_t>{0xFFFFFFFEu, -9}));
  // The base document comes from a reset state, which writes neither a status nor a dungeon
  // member, and a load without them makes no such object.
  EXPECT_EQ(status_object(), nullptr) << "no status section, no status object";
  EXPECT_EQ(dungeon_object(), nullptr);
}

TEST_F(GameDocumentTest, SectionsReadTheirElementsLeniently) {
  const bytes_t doc = document({
      {"ivalue", section([](pdlWriter& w) {
         // Unusable elements still hold their place in this list: the null and the text both
         // become 0, and 2.75 is cut to 2. Skipping them would move later variables to other
         // indices.
         w.put_null();
         w.put_int(-3);
         w.put_string("text");
         w.put_double(2.75);
       })},
      {"pc", section([](pdlWriter& w) { w.put_int(9); })},
      {"exist", section([](pdlWriter& w) {
         // In an id set, by contrast, a 0 or a text is dropped, and the order of the rest does not
         // matter.
         w.put_int(0);
         w.put_int(4);
         w.put_string("x");
         w.put_int(2);
       })},
      {"cvalet", section([](pdlWriter& w) {
         // The list is read as id and value pairs. The pair "key" and 1 is dropped for lack of an
         // id, 5 with null becomes 5 with 0, and the 6 has no value and is ignored.
         w.put_string("key");
         w.put_int(1);
         w.put_int(5);
         w.put_null();
         w.put_int(6);  // an odd last element
       })},
      {"dvalet", section([](pdlWriter& w) {
         {
           // Valets are stored by column: the ids first, then the levels at the same positions.
           // The 0 makes no valet but keeps its position, and the second valet, at index 2, finds
           // no level cell and stays at 1.
           auto ids = w.open_array();
           ids.put_int(kValet);
           ids.put_int(0);
           ids.put_int(game_test::kBrute);
         }
         auto levels = w.open_array();
         levels.put_int(8);
       })},
      {"svalet", [](pdlWriter& w) { w.put_int(1); }},  // a reserved name: ignored
      {"extra", [](pdlWriter& w) { w.put_string("ignored"); }},
  });
  ASSERT_TRUE(read_game_data(doc));
  EXPECT_EQ(ivalues(), (std::vector<int32_t>{0, -3, 0, 2}));
  EXPECT_EQ(player().level, 9);
  EXPECT_EQ(player().best_level, 1);
  EXPECT_EQ(existing_players().get(), (id_set_t{2, 4}));
  EXPECT_EQ(capture_map().get(), (id_map_t{{5, 0}}));
  ASSERT_EQ(valets().size(), 2u);
  EXPECT_EQ(find_valet(kValet)->level, 8);
  EXPECT_EQ(find_valet(game_test::kBrute)->level, 1) << "a missing cell keeps the made value";
}

TEST_F(GameDocumentTest, DamagedDocumentsAreRefusedAndTheGameStateKept) {
  const bytes_t good = document({});
  bytes_t truncated = good;
  truncated.resize(good.size() - 3);
  bytes_t deep;
  // Nests 400 arrays without closing one, which a reader has to stop at without exhausting the
  // stack.
  for (int i = 0; i < 400; ++i) deep.push_back(0x08);
  // The count is captured by value and the block is built before the lambda returns, so the result
  // does not depend on the argument's lifetime.
  auto stack_of = [](int32_t count) {
    return section([count](pdlWriter& w) {
      w.put_uint(15);
      auto item = w.open_array();
      item.put_int(game_test::kPotion);
      item.put_uint(0x10);
      item.put_int(count);
    });
  };
  auto array_doc = [] {
    pdlWriter w(pdlWriter::array_root);
    w.put_int(1);
    return w.finish();
  };

  struct case_t {
    const char* what;
    bytes_t doc;
  };
  // Besides damage to the outer document, the rows damage blocks nested one or two levels down.
  // Since good sections are decoded only on first access, the load has to check these blocks up
  // front, or the fault would surface after the old state was gone.
  const case_t cases[] = {
      {"no bytes", {}},
      {"not a document", {0xFF, 0x13, 0x00}},
      {"an array root", array_doc()},
      {"truncated", truncated},
      {"missing items", document({}, {"items"})},
      {"missing inf", document({}, {"inf"})},
      {"inf of the wrong kind", document({{"inf", [](pdlWriter& w) { w.put_int(3); }}})},
      {"items of the wrong kind", document({{"items", [](pdlWriter& w) { w.put_int(3); }}})},
      {"items block truncated", document({{"items", binary({0x08, 0x34, 0x01})}})},
      {"items block an object", document({{"items", binary({0x09, 0x80})}})},
      {"items nested too deep", document({{"items", binary(deep)}})},
      {"a stack of no units", document({{"items", stack_of(0)}})},
      {"a negative stack", document({{"items", stack_of(-5)}})},
      {"an item without a flag word", document({{"strage", section([](pdlWriter& w) {
                                                   auto item = w.open_array();
                                                   item.put_int(game_test::kPotion);
                                                 })}})},
      {"a negative draw counter", document({{"rdrp", section([](pdlWriter& w) {
                                               w.put_true();
                                               w.put_int(-1);
                                               w.put_uint64(1, 2);
                                             })}})},
      {"too many script integers", document({{"ivalue", section([](pdlWriter& w) {
                                                // The elements are nulls, which are accepted in a
                                                // short list, so the number of them is the only
                                                // reason for refusal.
                                                for (int i = 0; i < 70000; ++i) w.put_null();
                                              })}})},
      {"a party of four", document({{"pvalet", section([](pdlWriter& w) {
                                       for (int i = 1; i <= 4; ++i) w.put_int(i);
                                     })}})},
      {"a damaged status block", document({{"status", binary({0x08, 0x08})}})},
      {"a damaged status entry", document({{"status", section([](pdlWriter& w) {
                                              { auto head = w.open_array(); }
                                              auto entry = w.open_array();
                                              entry.put_int(kValet);
                                              entry.put_binary(bytes_t{0x08, 0x06});
                                            })}})},
      {"a damaged appraisal map", document({{"dungeon", section([](pdlWriter& w) {
                                               w.put_uint(1);
                                               w.put_binary(bytes_t{0x09});
                                             })}})},
      {"dung2 of the wrong kind", document({{"dung2", [](pdlWriter& w) { w.put_int(1); }}})},
      {"battle of the wrong kind", document({{"battle", [](pdlWriter& w) { w.put_int(1); }}})},
  };

  // Must stay below the table, because every document() call in it resets the state and would
  // erase the values set here.
  reset_all();
  set_ivalue(kMoney, 777);
  bag_for_write().items.push_back(item_t(game_test::kHerb, 2));
  battle_bytes() = kBattle;
  // The state is not set up again between rows, so a row that wrongly changes it can make the
  // following rows fail as well. Look at the first failing row.
  for (const case_t& c : cases) {
    clear_log();
    EXPECT_FALSE(read_game_data(c.doc)) << c.what;
    EXPECT_EQ(get_ivalue(kMoney), 777) << c.what;
    EXPECT_EQ(bag().size(), 1u) << c.what;
    EXPECT_EQ(battle_bytes(), kBattle) << c.what;
    // The log is cleared for each row, so this requires one report per refused document, neither
    // silence nor repeats.
    EXPECT_EQ(count_lines("gameData"), 1u) << c.what;
  }
  EXPECT_TRUE(read_game_data(good)) << "the base document itself loads";
  // The 777 is replaced by the reset state's 0, which shows that the refusals above came from the
  // damage and not from a load that has no effect.
  EXPECT_EQ(get_ivalue(kMoney), 0);
}

TEST_F(GameDocumentTest, BytesLoadedIntoASectionDirectlyDecodeOrLeaveItEmpty) {
  // load_bytes skips the checks made by read_game_data, so the section has to cope with a bad
  // block by itself when it decodes.
  bag_section().load_bytes(block([](pdlWriter& w) {
    w.put_uint(20);
    auto item = w.open_array();
    item.put_int(game_test::kHerb);
    item.put_uint(0x10);
    item.put_int(4);
  }));
  ASSERT_EQ(bag().size(), 1u);
  EXPECT_EQ(bag().limit, 20);
  EXPECT_EQ(bag()[0].count(), 4);

  bag_section().load_bytes(block([](pdlWriter& w) {
    w.put_uint(20);
    auto item = w.open_array();
    item.put_int(game_test::kHerb);
    item.put_uint(0x10);
    // A stack of 0 spoils the whole list. The limit of 20 was read before the fault, yet it must
    // not remain either, so the default limit is expected.
    item.put_int(0);
  }));
  EXPECT_TRUE(bag().empty()) << "a damaged list is not half read";
  EXPECT_EQ(bag().limit, default_bag_limit());
}

}  // namespace

namespace game_document_test {

// The readers report success by their return value and leave the target alone on failure, which
// lets callers preset a default. The object is written as alternating keys and values, so each
// put_string for a key needs a value after it.
TEST(DocumentFields, ReadersChangeAFieldOnlyWhenTheElementConverts) {
  using plovik::data::read_into;
  using plovik::data::read_next;
  pdlWriter w(pdlWriter::object_root);
  w.put_string("turn");
  w.put_int(7);
  w.put_string("name");
  w.put_string("x");
  w.put_string("seeds");
  // The sixteen bytes hold two 64-bit numbers, lowest byte first. The 0x80 in the eighth byte sets
  // the top bit of the first, which would reveal a wrong byte order or a signed conversion.
  const bytes_t seeds = {1, 0, 0, 0, 0, 0, 0, 0x80, 2, 0, 0, 0, 0, 0, 0, 0};
  w.put_binary(seeds);
  {
    auto list = w.open_keyed_array("list");
    list.put_int(-4);
    list.put_null();
    list.put_int64(0x123456789LL);
    list.put_string("no");
  }
  const bytes_t doc = w.finish();
  const pdlValue root = pdl_decode_range(doc, false);

  int32_t turn = 0;
  EXPECT_TRUE(plovik::data::read_member_int(root, "turn", turn));
  EXPECT_EQ(turn, 7);
  EXPECT_FALSE(plovik::data::read_member_int(root, "name", turn)) << "a text is no integer";
  EXPECT_FALSE(plovik::data::read_member_int(root, "none", turn));
  EXPECT_EQ(turn, 7) << "the field keeps its value";
  EXPECT_EQ(plovik::data::find_member(root, "none"), nullptr);

  uint64_t a = 5, b = 6;
  EXPECT_TRUE(plovik::data::read_seeds(root, a, b));
  EXPECT_EQ(a, 0x8000000000000001ULL);
  EXPECT_EQ(b, 2u);
  pdlWriter short_seeds(pdlWriter::object_root);
  short_seeds.put_string("seeds");
  // One byte short, and all zeros, so a reader that filled the first seed before checking the
  // length would change it to 0 and fail the check below.
  short_seeds.put_binary(bytes_t(15, 0));
  const bytes_t short_doc = short_seeds.finish();
  EXPECT_FALSE(plovik::data::read_seeds(pdl_decode_range(short_doc, false), a, b)) << "15 bytes";
  EXPECT_EQ(a, 0x8000000000000001ULL);

  // The reference points into root, which therefore has to stay alive for the rest of the test.
  const pdlValue& list = *root.find("list");
  int32_t first = 0;
  EXPECT_TRUE(plovik::data::read_element_int(list, 0, first));
  EXPECT_EQ(first, -4);
  EXPECT_FALSE(plovik::data::read_element_int(list, 4, first)) << "past the end";

  size_t index = 0;
  std::optional<int32_t> value;
  ASSERT_TRUE(read_next(list, index, value));
  EXPECT_EQ(value, -4);
  // Starts out non-null so that the null element visibly clears the pointer. The number after it
  // then has to create a new object, and it exceeds 32 bits to catch a narrow read.
  std::shared_ptr<int64_t> shared = std::make_shared<int64_t>(1);
  ASSERT_TRUE(read_next(list, index, shared)) << "a null element is consumed";
  EXPECT_EQ(shared, nullptr);
  ASSERT_TRUE(read_next(list, index, shared));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, 0x123456789LL);
  EXPECT_FALSE(read_next(list, index, value)) << "a text does not convert";
  // The index moves past converted and null elements but stays on one that does not convert, so
  // the caller can see where reading stopped. Here it remains at 3, the text, and the value keeps
  // its -4.
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(value, -4);
}

}  // namespace
