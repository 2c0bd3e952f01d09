// Saved units and floor objects: what each kind writes, read back by the two
// factories through the pdl reader, the class chosen by "type" and by the
// record's kind, the defaults of missing keys and damaged values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/saved_objects.h"
#include "battle/unit/valet_unit.h"
#include "enemy_fixture.h"

namespace saved_objects_test {

using namespace enemy_fixture;

// The floor factory gets no "type" key in this file, so the record behind the race has to select
// the class; this race must come back as ltrap_t.
constexpr int32_t kTrapRace = race_of_kind(3);
// An id that must have no unit record: the factory can then build nothing and has to return null.
constexpr int32_t kMissingRace = 0x01FFFFFF;

// One saved object: the keys the callback writes into a root object.
std::vector<uint8_t> document(const std::function<void(pdlWriter&)>& keys) {
  // Keys and values go into the root one after the other, so a callback must put a key and then
  // exactly one value for it.
  pdlWriter w(pdlWriter::object_root);
  keys(w);
  return w.finish();
}

// Runs the object's own save inside a fresh root, so the bytes hold one complete object that
// restore or restore_lower can take as they are.
std::vector<uint8_t> saved(unit::object_t& object) {
  return document([&](pdlWriter& w) { object.save(w); });
}

class SavedObjectsTest : public EnemyTest {
 protected:
  // Builds a second object beside the saved one: it draws its own id from the mode's counter,
  // while the id found in the document goes out through saved_id for later relinking.
  std::shared_ptr<unit::unit_t> restore(const std::vector<uint8_t>& bytes, unit::unit_id_t& saved_id) {
    const pdlValue root = pdl_decode_range(bytes, false);
    return unit::restore_unit(mode_.get(), mode_->object_counter.get(), root, saved_id);
  }
  // Same path for floor objects, but the saved id is dropped because no floor test here relinks
  // anything.
  std::shared_ptr<unit::lower_t> restore_lower(const std::vector<uint8_t>& bytes) {
    const pdlValue root = pdl_decode_range(bytes, false);
    unit::unit_id_t saved_id = 0;
    return unit::restore_lower(mode_.get(), mode_->object_counter.get(), root, saved_id);
  }
  // The result is null both when the factory makes nothing and when it makes another class, so one
  // null check in the caller covers existence and class together.
  template <typename T>
  std::shared_ptr<T> restore_as(const std::vector<uint8_t>& bytes) {
    unit::unit_id_t saved_id = 0;
    return std::dynamic_pointer_cast<T>(restore(bytes, saved_id));
  }
};

// Restores the same race under different type words, so a difference in class can come only from
// the word. 0x103 holds bit 0x01 beside 0x02 and 0x100 and must still give a player; 0x180 shares
// no bit with 0x06, yet both must give a valet.
TEST_F(SavedObjectsTest, TheTypeWordChoosesTheClass) {
  enum class made_t { enemy, valet, player };
  // has_type false leaves the key out altogether; type 0 is then the word that the restored enemy
  // is expected to carry.
  struct case_t {
    bool has_type;
    uint32_t type;
    made_t made;
  };
  const case_t cases[] = {
      {false, 0, made_t::enemy},        {true, 0x00000006, made_t::valet}, {true, 0x00000001, made_t::player},
      {true, 0x00000200, made_t::enemy}, {true, 0x00000103, made_t::player}, {true, 0x00000180, made_t::valet},
  };
  for (const case_t& c : cases) {
    const auto bytes = document([&](pdlWriter& w) {
      w.put_string("race");
      w.put_int(kPlainRace);
      if (c.has_type) {
        w.put_string("type");
        w.put_uint(c.type);
      }
      // A key the reader does not know must be skipped without disturbing the ones it does.
      w.put_string("no such key");
      w.put_int(99);
    });
    // Starts at a value that is not 0, so the 0 expected below shows that the factory wrote to it.
    unit::unit_id_t saved_id = 77;
    const auto made = restore(bytes, saved_id);
    ASSERT_NE(made, nullptr) << c.type;
    EXPECT_EQ(saved_id, 0u) << "no \"unit\" key";
    if (c.made != made_t::valet) {
      EXPECT_EQ(made->type, c.type) << "a valet rewrites its own class bits";
    }
    // All three casts are checked in every case: one must succeed and the other two must fail,
    // which also rules out one of these classes deriving from another.
    EXPECT_EQ(std::dynamic_pointer_cast<unit::player_unit_t>(made) != nullptr, c.made == made_t::player) << c.type;
    EXPECT_EQ(std::dynamic_pointer_cast<unit::valet_unit_t>(made) != nullptr, c.made == made_t::valet) << c.type;
    EXPECT_EQ(std::dynamic_pointer_cast<unit::enemy_unit_t>(made) != nullptr, c.made == made_t::enemy) << c.type;
    EXPECT_EQ(made->dir, 4) << "missing \"dir\"";
    EXPECT_EQ(made->area().x0, 0);
    EXPECT_EQ(made->area().y0, 0);
  }
}

TEST_F(SavedObjectsTest, AnUnknownRaceOrANonObjectMakesNothing) {
  unit::unit_id_t saved_id = 5;
  // The document does carry a unit id, yet saved_id must end as 0: a caller must not map an id to
  // an object that was not made.
  EXPECT_EQ(restore(document([](pdlWriter& w) {
              w.put_string("unit");
              w.put_int(0x20000004);
              w.put_string("race");
              w.put_int(kMissingRace);
            }),
                    saved_id),
            nullptr);
  EXPECT_EQ(saved_id, 0u);
  // The race number is a valid one here, but it stands in an array instead of under a "race" key,
  // so there is nothing to look up.
  pdlWriter list(pdlWriter::array_root);
  list.put_int(kPlainRace);
  EXPECT_EQ(restore(list.finish(), saved_id), nullptr);
  // The counter is read before and after a failed restore, so the factory must find the record
  // first and take an id only afterwards.
  const int32_t before = *mode_->object_counter;
  EXPECT_EQ(restore_lower(document([](pdlWriter& w) { w.put_string("unit"); })), nullptr);
  EXPECT_EQ(*mode_->object_counter, before) << "no id is taken for nothing";
}

TEST_F(SavedObjectsTest, SeedsComeBackOrAreDrawnFresh) {
  const auto enemy = make_enemy();
  // Advances the generator once, so the words saved are those of a generator in use and not just
  // the ones it was created with.
  enemy->seeds.next();
  const unit::seed_words_t words = enemy->seed_words();
  const auto back = restore_as<unit::enemy_unit_t>(saved(*enemy));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->seed_words(), words);

  // A "seeds" value of the wrong type must count as a missing one. Restoring the same bytes twice
  // then has to give two different states, which a fixed default would not.
  const auto without = document([](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kPlainRace);
    w.put_string("seeds");
    w.put_string("not a number");
  });
  const auto first = restore_as<unit::enemy_unit_t>(without);
  const auto second = restore_as<unit::enemy_unit_t>(without);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->seed_words(), second->seed_words()) << "fresh seeds each time";
  EXPECT_NE(first->seed_words(), unit::seed_words_t{}) << "never the all-zero state";
}

TEST_F(SavedObjectsTest, EnemiesComeBackWithTheirCarriedItemsAndKeys) {
  // Covers an empty list, a single item and a mixed list; with count 3 the order of the items
  // matters, as they are compared index by index.
  for (size_t count : {0u, 1u, 3u}) {
    const auto enemy = make_enemy(kPlainRace, kBoss, 5);
    for (size_t n = 0; n < count; ++n) {
      data::item_t item(data::find_unit_record(n == 1 ? kWeapon : kConsumable), 0);
      // Index 1 is the weapon and keeps the value it was made with. The consumables get n + 2, so
      // 2 at index 0 and 4 at index 2, and a swapped or dropped count shows up.
      if (n != 1) item.set_count(static_cast<int32_t>(n + 2));
      enemy->give_item(item);
    }
    enemy->add_carried(7);
    enemy->general = 12;
    enemy->move_to(6, 9);
    enemy->dir = 2;
    unit::unit_id_t saved_id = 0;
    const auto made = restore(saved(*enemy), saved_id);
    const auto back = std::dynamic_pointer_cast<unit::enemy_unit_t>(made);
    ASSERT_NE(back, nullptr) << count;
    EXPECT_EQ(saved_id, enemy->id());
    // The saved enemy still exists in the same mode, so reusing its id would leave two units with
    // one id.
    EXPECT_NE(back->id(), enemy->id()) << "a new id";
    EXPECT_EQ(back->type, kBoss);
    EXPECT_EQ(back->general, 12);
    EXPECT_EQ(back->area().x0, 6);
    EXPECT_EQ(back->area().y0, 9);
    EXPECT_EQ(back->dir, 2);
    // Compares the npc bytes as a whole, which catches a change in a part that no single check
    // below looks at.
    EXPECT_EQ(saved_npc(*back), saved_npc(*enemy)) << "bytes kept as saved";
    EXPECT_EQ(back->level(), 5);
    ASSERT_EQ(back->state().items.size(), count);
    for (size_t n = 0; n < count; ++n) {
      EXPECT_EQ(back->state().items[n].id, enemy->state().items[n].id);
      EXPECT_EQ(back->state().items[n].count_or_owner, enemy->state().items[n].count_or_owner);
    }
    EXPECT_EQ(back->state().carried, std::optional<int32_t>(7));
  }
}

// Each key is present but holds a value of the wrong type. The reader must replace just that value
// with its default and still make the enemy, since the race is sound.
TEST_F(SavedObjectsTest, DamagedKeysTakeTheirDefaults) {
  const auto bytes = document([](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kPlainRace);
    w.put_string("x");
    w.put_string("left");
    w.put_string("dir");
    {
      // The empty array is the value of "dir". The inner block ends the array writer's life before
      // the next key goes into the root.
      auto a = w.open_array();
    }
    w.put_string("general");
    w.put_int(4);
    w.put_string("hug");
    w.put_string("held");
    w.put_string("npc");
    w.put_int(3);
  });
  const auto back = restore_as<unit::enemy_unit_t>(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->area().x0, 0);
  EXPECT_EQ(back->dir, 4);
  EXPECT_EQ(back->general, 0) << "not an array";
  EXPECT_EQ(back->hug, nullptr);
  EXPECT_EQ(back->level(), 1) << "no npc bytes: level 1";
}

// Saved grapples name their units by old ids, while restored units have new ones. Each restore
// reports the old id, the map pairs it with the new one, and relink rewrites the hug through that
// map.
TEST_F(SavedObjectsTest, AGrappleIsRelinkedThroughTheIdMap) {
  const auto holder = make_enemy();
  const auto held = make_enemy();
  holder->hug = std::make_shared<unit::hug_t>();
  holder->hug->holder_id = holder->id();
  holder->hug->held_id = held->id();
  holder->hug->values = {3, -8};
  unit::unit_id_t holder_saved = 0, held_saved = 0;
  // The two units are saved and restored separately, and just the holder's bytes carry the hug;
  // the held unit comes back without one.
  const auto new_holder = restore(saved(*holder), holder_saved);
  const auto new_held = restore(saved(*held), held_saved);
  ASSERT_NE(new_holder, nullptr);
  ASSERT_NE(new_held, nullptr);
  ASSERT_NE(new_holder->hug, nullptr);
  EXPECT_EQ(new_held->hug, nullptr);
  EXPECT_EQ(new_holder->hug->values, (std::array<int32_t, 2>{3, -8}));
  // relink receives nothing but ids and still has to set hugged_by on the other unit, so both
  // units must stand in the mode under their new ids before the call.
  mode_->units[new_holder->id()] = new_holder;
  mode_->units[new_held->id()] = new_held;
  const unit::id_map_t ids = {{holder_saved, new_holder->id()}, {held_saved, new_held->id()}};
  EXPECT_TRUE(new_holder->relink(ids));
  EXPECT_EQ(new_holder->hug->held_id, new_held->id());
  // The held unit's link is weak and must lead to the very object the holder owns, not to a copy
  // with equal values.
  EXPECT_EQ(new_held->hugged_by.lock(), new_holder->hug);

  const auto partial = document([&](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kPlainRace);
    // The array stops after its first element, the holder's id. The hug must still be made, with
    // the held id left at 0.
    auto hug = w.open_keyed_array("hug");
    hug.put_int(0x20000001);
  });
  const auto short_hug = restore_as<unit::enemy_unit_t>(partial);
  ASSERT_NE(short_hug, nullptr);
  ASSERT_NE(short_hug->hug, nullptr);
  EXPECT_EQ(short_hug->hug->holder_id, 0x20000001u);
  EXPECT_EQ(short_hug->hug->held_id, 0u) << "missing elements stay 0";
}

// The order must survive a round trip. A document without it gives 0xFFFFFFFF, which keeps a
// missing order apart from a real order 0.
TEST_F(SavedObjectsTest, AValetKeepsItsOrder) {
  unit::unit_init_t init = init_for(kPlainRace, unit::type_word::kValet);
  init.valet_order = 3;
  const auto valet = std::make_shared<unit::valet_unit_t>(init);
  const auto back = restore_as<unit::valet_unit_t>(saved(*valet));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->order, 3u);
  const auto without = restore_as<unit::valet_unit_t>(document([](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kPlainRace);
    w.put_string("type");
    w.put_uint(unit::type_word::kValet);
  }));
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->order, 0xFFFFFFFFu);
}

TEST_F(SavedObjectsTest, DecisionLogsGoThroughTheRules) {
  // The table passes the writer and the decoded object as untyped pointers, so the casts in both
  // hooks must match what save and restore hand over. Here general 5 is written as 105 under
  // "log".
  plovik::battle::rules_table().write_logs = [](unit::unit_t& u, void* out) {
    auto& w = *static_cast<pdlWriter*>(out);
    w.put_string("log");
    w.put_int(u.general + 100);
  };
  // Three results can be told apart: 0 means the read hook was not called, -1 that it ran but
  // found no "log", and 105 that the value arrived. The hook holds a reference to this local, so
  // it must not run after the test body ends.
  int32_t read = 0;
  plovik::battle::rules_table().read_logs = [&](const void* object, void*) {
    const pdlValue* log = static_cast<const pdlValue*>(object)->find("log");
    read = log ? pdl_get_int(*log).value : -1;
  };
  const auto enemy = make_enemy();
  enemy->general = 5;
  ASSERT_NE(restore_as<unit::enemy_unit_t>(saved(*enemy)), nullptr);
  EXPECT_EQ(read, 105);
}

TEST_F(SavedObjectsTest, TrapsKeepTheirCodeVisibilityAndUses) {
  struct case_t {
    int32_t no;
    bool ext;
    int32_t rem;
  };
  // The first case has every default, the second none. The third has 0 uses, which must be written
  // and come back as 0: leaving it out would turn a spent trap into an unlimited one.
  for (const case_t& c : {case_t{0, false, unit::kUnlimitedUses}, case_t{0x1234, true, 3}, case_t{7, false, 0}}) {
    unit::lower_init_t init;
    init.owner = mode_.get();
    init.id = unit::next_object_id(*mode_->object_counter);
    init.race = data::find_unit_record(kTrapRace);
    init.x = 4;
    init.z = -2;
    init.no = c.no;
    init.ext = c.ext;
    init.rem = c.rem;
    unit::ltrap_t trap(init);
    const auto bytes = saved(trap);
    const pdlValue root = pdl_decode_range(bytes, false);
    // Values equal to their default are left out of the document, so writer and reader must agree
    // on the defaults; changing one side alone would alter restored traps.
    EXPECT_EQ(root.find("rem") != nullptr, c.rem != unit::kUnlimitedUses);
    EXPECT_EQ(root.find("no") != nullptr, c.no != 0);
    EXPECT_EQ(root.find("ext") != nullptr, c.ext);
    const auto back = std::dynamic_pointer_cast<unit::ltrap_t>(restore_lower(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->no, c.no);
    EXPECT_EQ(back->ext, c.ext);
    EXPECT_EQ(back->rem, c.rem);
    EXPECT_EQ(*back->x, 4);
    EXPECT_EQ(*back->z, -2);
  }
  // With the race alone, the missing keys must read as unlimited uses, code 0, not visible and
  // position 0.
  const auto minimal = std::dynamic_pointer_cast<unit::ltrap_t>(restore_lower(document([](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kTrapRace);
  })));
  ASSERT_NE(minimal, nullptr);
  EXPECT_FALSE(minimal->limited());
  EXPECT_EQ(minimal->no, 0);
  EXPECT_FALSE(minimal->ext);
  EXPECT_EQ(*minimal->x, 0);
}

TEST_F(SavedObjectsTest, FloorItemsKeepTheirItemAndIdZeroWritesNone) {
  for (int32_t id : {kConsumable, 0}) {
    // Both rounds lie on the same floor record, so the class stays litem_t; only the item inside
    // is empty in the second round, with id 0 and count 0.
    data::item_t item = id ? data::item_t(data::find_unit_record(kConsumable), 0) : data::item_t();
    if (id) item.set_count(4);
    const auto lying = std::make_shared<unit::litem_t>(
        unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(), data::find_unit_record(kConsumable),
                                      {2, 5}, item));
    const auto bytes = saved(*lying);
    EXPECT_EQ(pdl_decode_range(bytes, false).find("item") != nullptr, id != 0);
    const auto back = std::dynamic_pointer_cast<unit::litem_t>(restore_lower(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->item.id, id);
    EXPECT_EQ(back->item.count(), id ? 4 : 0);
    EXPECT_EQ(*back->x, 2);
    EXPECT_EQ(*back->z, 5);
  }
  // The race that restore_unit turns into an enemy gives a plain floor object here, so the caller
  // must choose the right factory. An "item" key does not make it a floor item.
  const auto plain = restore_lower(document([](pdlWriter& w) {
    w.put_string("race");
    w.put_int(kPlainRace);
    w.put_string("item");
    w.put_int(1);
  }));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<unit::litem_t>(plain), nullptr) << "kind 1 is a plain floor object";
  EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(plain), nullptr);
}

// The sample game's tables: each kind saved and restored with them loaded.
class SampleSavedObjectsTest : public SavedObjectsTest {
 protected:
  // The base set-up comes first with its own files. Tables and configuration are reset after the
  // mount, so that nothing read from the earlier files is used with the sample's rows.
  void SetUp() override {
    SavedObjectsTest::SetUp();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    data::reset_all_tables();
    plovik::battle::reset_config();
  }
};

TEST_F(SampleSavedObjectsTest, EachSampleKindComesBack) {
  struct case_t {
    int32_t race;
    uint32_t type;
  };
  const case_t enemies[] = {{0x201, kOrdinary}, {0x202, kOrdinary}, {0x203, kBoss}};
  for (const case_t& c : enemies) {
    const data::unit_record_t record = data::find_unit_record(c.race);
    ASSERT_TRUE(record) << c.race;
    // The level comes from the enemy's own record, so the level and HP compared below are those of
    // an ordinary spawn of that race.
    const auto enemy = make_enemy(c.race, c.type, record.default_level());
    const auto back = restore_as<unit::enemy_unit_t>(saved(*enemy));
    ASSERT_NE(back, nullptr) << c.race;
    EXPECT_EQ(back->level(), enemy->level()) << c.race;
    EXPECT_EQ(back->hp(), enemy->hp()) << c.race;
    EXPECT_EQ(back->size, enemy->size) << c.race;
    EXPECT_EQ(back->name().to_std_string(), enemy->name().to_std_string()) << c.race;
  }
  // The order is set to 1, which differs from the 0xFFFFFFFF given for a missing key, so the check
  // below sees a lost value.
  unit::unit_init_t valet_init = init_for(0x101, unit::type_word::kValet);
  valet_init.valet_order = 1;
  const auto valet = restore_as<unit::valet_unit_t>(saved(*std::make_shared<unit::valet_unit_t>(valet_init)));
  ASSERT_NE(valet, nullptr);
  EXPECT_EQ(valet->order, 1u);
  EXPECT_EQ(valet->initial_race_id(), 0x101);
  const auto player = restore_as<unit::player_unit_t>(
      saved(*std::make_shared<unit::player_unit_t>(init_for(0x0A, unit::type_word::kPlayer))));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->initial_race_id(), 0x0A);
  for (int32_t id : {0x02000001, 0x03000001}) {
    const data::unit_record_t record = data::find_unit_record(id);
    ASSERT_TRUE(record) << id;
    const auto lying = std::make_shared<unit::litem_t>(unit::litem_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), record, {1, 1}, data::item_t(record, 0)));
    const auto back = std::dynamic_pointer_cast<unit::litem_t>(restore_lower(saved(*lying)));
    ASSERT_NE(back, nullptr) << id;
    EXPECT_EQ(back->item.id, id);
    EXPECT_EQ(back->name().to_std_string(), lying->name().to_std_string()) << id;
  }
  // The spike trap: two uses, shown when it goes off.
  const data::unit_record_t spike = data::find_unit_record(0x01000001);
  ASSERT_TRUE(spike);
  const auto trap = std::make_shared<unit::ltrap_t>(
      unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(), spike, {2, 3}, 0));
  // One use left has to come back twice: as the number in rem and as "(1)" in the label built from
  // it.
  trap->rem = 1;
  const auto back = std::dynamic_pointer_cast<unit::ltrap_t>(restore_lower(saved(*trap)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rem, 1);
  EXPECT_TRUE(back->ext);
  EXPECT_EQ(back->label().to_std_string(), trap->label().to_std_string());
  EXPECT_NE(back->label().to_std_string().find("(1)"), std::string::npos) << "the uses left";
}

}  // namespace saved_objects_test
