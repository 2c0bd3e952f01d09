/*
 * Sorts bags of items by numeric sort id and checks the order, the merging of stacks and that no
 * item is lost. SetUp() adds the item table and the prices, mount_all() adds skills and names and
 * loads the whole, and sort_items() then works on a list with a context holding the active player
 * and the base stats. The comparisons need not form a consistent order, so the merge sort
 * underneath is also tested alone with contradictory answers. The remaining tests cover the
 * shuffle, which must use its random engine in a fixed way, and the colour codes that names may
 * carry.
 */
#include "camp/menus/item_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "camp/menus/stable_merge_sort.h"
#include "data/inventory.h"
#include "plib/pdl.h"
#include "plib/string_cast.h"

namespace item_sort_test {

using namespace plovik::camp;
using plovik::data::inventory_t;
using plovik::data::item_t;
using L = plovik::data::unit_layout;
using S = plovik::data::skill_layout;

constexpr int32_t kHero = game_test::kHero;
constexpr int32_t kValet = game_test::kValet;

constexpr int32_t kTonic = 0x02000101;   // type 6, stacks of 5
constexpr int32_t kSalve = 0x02000102;   // type 10, an amount effect
constexpr int32_t kElixir = 0x02000103;  // type 10, a formula effect with parameter 21
constexpr int32_t kBlade = 0x03000101;   // weapon, class 0x01, power 5
constexpr int32_t kClub = 0x03000102;    // weapon, class 0x02, power 3
constexpr int32_t kBow = 0x03000103;     // weapon, class 0x10, power 4, identified by chance
constexpr int32_t kMail = 0x04000101;    // protector, power 2
constexpr int32_t kCharm = 0x05000101;   // accessory
constexpr int32_t kGem = 0x06100001;     // id group 1
constexpr int32_t kKey = 0x08000001;

// The fields up to price follow the argument order of unit_row(); category and name are filled in
// separately, the name through the text file.
struct row_t {
  int32_t id, type, word24;
  uint32_t flags;
  float power;
  int32_t price, category;
  const char* name;
};
// Prices are the low bits of +20 (x10); the table position follows the ids.
const row_t kRows[] = {
    {kTonic, 6, 5, 0x01, 1.0f, 10, 0x21000011, "Tonic"},
    {kSalve, 10, 9, 0x01, 0.0f, 20, 0x21000012, "Salve"},
    {kElixir, 10, 9, 0x01, 0.0f, 30, 0x21000013, "Elixir"},
    {kBlade, 7, 0x01, 0x01, 5.0f, 50, 0x21000001, "Blade"},
    {kClub, 7, 0x02, 0x01, 3.0f, 40, 0x21000002, "[ff8080]Club[]"},
    {kBow, 7, 0x10, 0, 4.0f, 60, 0x21000003, "Bow"},
    {kMail, 8, 0, 0x01, 2.0f, 45, 0x21000004, "Mail"},
    {kCharm, 9, 0, 0x01, 0.0f, 35, 0x21000005, "Charm"},
    {kGem, 11, 1, 0x01, 0.0f, 0, 0, "Gem"},
    {kKey, 11, 1, 0x01, 0.0f, 5, 0, "Key"},
};

class ItemSort : public game_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const row_t& r : kRows)
      units.push_back(game_test::unit_row(r.id, r.type, r.word24, r.flags, r.power, r.price)
                          .set(L::category, r.category));
    config[13] = 1.0;  // weapons and protectors sell at full price
    config[14] = 0.5;  // the rest at half
    config[15] = 2.0;  // each property doubles a price
    context.active_player = kHero;
    // Only the first stat enters the elixir's formula: 1 x 10 + 2 = 12.
    context.base_stats = {10, 20, 30, 40};
  }

  // Kept apart from SetUp() so that a test can still add units before the tables are loaded, as
  // the one with the circle of three items does.
  void mount_all() {
    // The salve heals 2 x max(1, 3) = 6; the elixir (1 x first stat + 2) x 1 = 12.
    std::vector<data_test::record_t> skills;
    skills.push_back(data_test::record_t(S{}, kSalve)
                         .set(S::type, 2)
                         .set(S::param, 0x10)
                         .set(S::amount, 2.0f, 0)
                         .set(S::amount, 3.0f, 1));
    skills.push_back(data_test::record_t(S{}, kElixir)
                         .set(S::type, 3)
                         .set(S::param, 21, 0)
                         .set(S::param, 1, 1)
                         .set(S::amount, 1.0f, 0)
                         .set(S::amount, 2.0f, 1)
                         .set(S::amount, 1.0f, 2));
    file("btSkill", data_test::fld0(skills));
    pdlWriter w(pdlWriter::object_root);
    {
      // The inner block closes the group before finish() is called on the writer. An id is a key
      // followed by an array with its name three times.
      auto group1 = w.open_keyed_object("1");
      for (const row_t& r : kRows) {
        group1.put_string(std::to_string(r.id));
        auto names = group1.open_array();
        for (int i = 0; i < 3; ++i) names.put_string(r.name);
      }
    }
    file("btText", data_test::doc_bytes(w.finish()));
    mount_game();
  }

  static item_t make(int32_t id, bool identified = true) { return item_t(id, identified ? 2 : 1); }
  // Worn equipment is marked by the wearer's id in the field that holds the count for stackable
  // goods.
  static item_t worn(int32_t id, int32_t owner) {
    item_t item = make(id);
    item.count_or_owner = owner;
    return item;
  }
  static item_t stack(int32_t id, int32_t count) {
    item_t item = make(id);
    item.set_count(count);
    return item;
  }

  // Weapons worn by the player and a valet, an unidentified bow, a spare
  // blade with a property, stacks (the last tonic joins the first).
  inventory_t bag() {
    // Twelve entries go in and eleven come out: the tonics 3 and 1 join into one stack of 4,
    // within their limit of 5. The order is mixed on purpose, so that a sort which does nothing
    // can be told from one that works.
    inventory_t list;
    item_t spare = make(kBlade);
    // One property doubles the price, so the spare sells for 1000 where the worn blade brings 500.
    // This separates two items with the same id in the sorts by value.
    spare.append[0] = 3;
    for (const item_t& item : {worn(kClub, kValet), stack(kTonic, 3), make(kBow, false), worn(kBlade, kHero),
                               stack(kGem, 1), make(kMail), stack(kSalve, 2), stack(kKey, 1),
                               stack(kTonic, 1), make(kCharm), stack(kElixir, 1), spare})
      list.items.push_back(item);
    return list;
  }

  // Both blades have the same id and are told apart by their owner. An id missing from the map
  // makes at() throw instead of passing unnoticed.
  static std::string label(const item_t& item) {
    static const std::map<int32_t, std::string> names{
        {kTonic, "tonic"}, {kSalve, "salve"}, {kElixir, "elixir"}, {kClub, "club"}, {kBow, "bow"},
        {kMail, "mail"},   {kCharm, "charm"}, {kGem, "gem"},       {kKey, "key"}};
    if (item.id == kBlade) return item.owner() == kHero ? "blade" : "spare";
    return names.at(item.id);
  }
  static std::vector<std::string> labels(const inventory_t& list) {
    std::vector<std::string> out;
    for (const item_t& item : list) out.push_back(label(item));
    return out;
  }

  sort_context_t context;
};

using list_t = std::vector<std::string>;

TEST_F(ItemSort, EachSortIdOrdersTheBag) {
  mount_all();
  // Before any ordering the tonics are one stack of 4.
  const list_t merged{"club",  "tonic", "bow",   "blade",  "gem",  "mail",
                      "salve", "key",   "charm", "elixir", "spare"};
  struct case_t {
    item_sort_id id;
    list_t order;
  };
  // Ids 111 to 118 come in pairs, up and down. The down order is not a plain reversal: the
  // unidentified bow stays last both ways, and the two blades keep their order where the key is
  // equal, as by position or name. Partitions move the matching items to the front and leave the
  // rest in merged bag order. For 119 the front is blade (player), club (valet), then mail, charm
  // and spare unworn in bag order, then the hidden bow.
  const case_t cases[] = {
      // Owner first (the player, then the valet), then table position; the
      // unidentified bow of its own kind stands at its position.
      {110, {"blade", "club", "tonic", "salve", "elixir", "spare", "bow", "mail", "charm", "gem", "key"}},
      // Identified first; equal positions go by the detailed comparison
      // (the worn blade before the spare).
      {111, {"tonic", "salve", "elixir", "blade", "spare", "club", "mail", "charm", "gem", "key", "bow"}},
      {112, {"key", "gem", "charm", "mail", "club", "blade", "spare", "elixir", "salve", "tonic", "bow"}},
      // The club's name starts with a colour code, which does not count.
      {113, {"blade", "spare", "charm", "club", "elixir", "gem", "key", "mail", "salve", "tonic", "bow"}},
      {114, {"tonic", "salve", "mail", "key", "gem", "elixir", "club", "charm", "blade", "spare", "bow"}},
      // Sale values: gem 0, key 25, tonic 50, salve 100, elixir 150, charm
      // 175, club 400, mail 450, blade 500, spare 1000.
      {115, {"gem", "key", "tonic", "salve", "elixir", "charm", "club", "mail", "blade", "spare", "bow"}},
      {116, {"spare", "blade", "mail", "club", "charm", "elixir", "salve", "tonic", "key", "gem", "bow"}},
      // Strength: goods without a comparable effect first (by stack size),
      // then equipment by its stat sum, the type-6 tonic before weapons.
      {117, {"salve", "elixir", "gem", "key", "charm", "mail", "tonic", "club", "blade", "spare", "bow"}},
      {118, {"blade", "spare", "club", "tonic", "mail", "charm", "salve", "elixir", "gem", "key", "bow"}},
      // Partitions with the front sorted by the gated owner key.
      {119, {"blade", "club", "mail", "charm", "spare", "bow", "tonic", "gem", "salve", "key", "elixir"}},
      {120, {"blade", "club", "spare", "bow", "tonic", "gem", "mail", "salve", "key", "charm", "elixir"}},
      {121, {"blade", "spare", "club", "tonic", "bow", "gem", "mail", "salve", "key", "charm", "elixir"}},
      {122, {"club", "tonic", "bow", "blade", "gem", "mail", "salve", "key", "charm", "elixir", "spare"}},
      {123, merged},
      {124, merged},
      {125, {"bow", "club", "tonic", "blade", "gem", "mail", "salve", "key", "charm", "elixir", "spare"}},
      {126, {"mail", "club", "tonic", "bow", "blade", "gem", "salve", "key", "charm", "elixir", "spare"}},
      {127, {"charm", "club", "tonic", "bow", "blade", "gem", "mail", "salve", "key", "elixir", "spare"}},
      // Partitions only.
      {128, {"tonic", "club", "bow", "blade", "gem", "mail", "salve", "key", "charm", "elixir", "spare"}},
      {129, {"salve", "club", "tonic", "bow", "blade", "gem", "mail", "key", "charm", "elixir", "spare"}},
      {130, {"elixir", "club", "tonic", "bow", "blade", "gem", "mail", "salve", "key", "charm", "spare"}},
      {131, merged},
      {132, {"gem", "club", "tonic", "bow", "blade", "mail", "salve", "key", "charm", "elixir", "spare"}},
      {133, merged},
      {134, {"key", "club", "tonic", "bow", "blade", "gem", "mail", "salve", "charm", "elixir", "spare"}},
      {108, merged},
      {135, merged},
  };
  for (const case_t& c : cases) {
    // A fresh bag for each id, since sort_items() changes the list in place.
    inventory_t list = bag();
    sort_items(list, c.id, context);
    EXPECT_EQ(labels(list), c.order) << "sort id " << c.id;
    const auto tonic = std::find_if(list.begin(), list.end(), [](const item_t& i) { return i.id == kTonic; });
    ASSERT_NE(tonic, list.end());
    // The labels cannot show stack sizes, so the merged 3 + 1 is checked apart, also for the ids
    // that change no order.
    EXPECT_EQ(tonic->count(), 4) << "sort id " << c.id;
  }
}

TEST_F(ItemSort, OwnerKeys) {
  mount_all();
  EXPECT_EQ(owner_key(worn(kBlade, kHero), kHero, false), kHero);
  // The offset puts a worn item of anyone else behind the active player's own. The same item gets
  // the plain valet id once that valet is the active player.
  EXPECT_EQ(owner_key(worn(kBlade, kValet), kHero, false), kValet + 0x7FFF);
  EXPECT_EQ(owner_key(worn(kBlade, kValet), kValet, false), kValet) << "the active player decides";
  EXPECT_EQ(owner_key(make(kBlade), kHero, false), kNotWornKey);
  // A count of 2 shares its field with an owner's id, but a stackable item must never read as
  // worn.
  EXPECT_EQ(owner_key(stack(kTonic, 2), kHero, false), kNotWornKey);
  item_t hidden = worn(kBow, kHero);
  hidden.set_identified(false);
  // The last argument decides whether being unidentified outranks the wearer: without it the
  // hidden bow counts as the hero's, with it the bow gets the key for unidentified items.
  EXPECT_EQ(owner_key(hidden, kHero, false), kHero);
  EXPECT_EQ(owner_key(hidden, kHero, true), kUnidentifiedKey);
}

// An unidentified item of another kind goes by table position, identified
// items before unidentified ones: three items that go round in a circle.
TEST_F(ItemSort, TheStandardComparisonsCircleKeepsEveryItem) {
  // Table positions follow the ids: hidden, other kind, same kind.
  units.push_back(game_test::unit_row(0x03000201, 7, 0x01, 0, 1.0f).set(L::category, 7));
  units.push_back(game_test::unit_row(0x03000202, 7, 0x01, 0x01, 1.0f).set(L::category, 8));
  units.push_back(game_test::unit_row(0x03000203, 7, 0x01, 0x01, 1.0f).set(L::category, 7));
  mount_all();
  const item_t hidden = make(0x03000201, false), other_kind = make(0x03000202), same_kind = make(0x03000203);
  const auto u = make_sort_key(hidden, context, kSortStandard);
  const auto s = make_sort_key(same_kind, context, kSortStandard);
  const auto o = make_sort_key(other_kind, context, kSortStandard);
  // The circle is: same_kind before hidden, because identified goes first within category 7;
  // hidden before other_kind and other_kind before same_kind, both by table position. No order
  // satisfies all three, and std::sort would be undefined with such a comparison.
  ASSERT_TRUE(standard_before(s, u));
  ASSERT_TRUE(standard_before(u, o));
  ASSERT_TRUE(standard_before(o, s));

  inventory_t list;
  // Four copies of the three give twelve items, enough for several rounds of merging.
  for (int i = 0; i < 4; ++i)
    for (const item_t& item : {hidden, same_kind, other_kind}) {
      item_t copy = item;
      copy.set_level(i);  // tells the copies apart
      list.items.push_back(copy);
    }
  const inventory_t before = list;
  sort_items(list, kSortStandard, context);
  ASSERT_EQ(list.size(), before.size());
  std::vector<item_t> a = before.items, b = list.items;
  // Both lists are brought into the item type's own order, because only the contents can be
  // checked: no result order is right for a circle.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_TRUE(a == b) << "every item stays exactly once";
}

TEST_F(ItemSort, UnidentifiedItemsOfOneKindKeepTheirOrder) {
  mount_all();
  // Runs through the paired sorts in both directions. Equal keys must keep their order in the
  // descending ones too, which a reversed result would break.
  for (item_sort_id id = kSortPositionUp; id <= kSortStrengthDown; ++id) {
    inventory_t list;
    for (int level : {3, 1, 2}) {
      item_t bow = make(kBow, false);
      bow.set_level(level);
      list.items.push_back(bow);
    }
    // The club is put between the bows, so the sort has to move it past one of them and still
    // leave the levels at 3, 1, 2.
    list.items.insert(list.items.begin() + 1, make(kClub));
    sort_items(list, id, context);
    std::vector<int32_t> levels;
    for (const item_t& item : list)
      if (item.id == kBow) levels.push_back(item.level());
    EXPECT_EQ(levels, (std::vector<int32_t>{3, 1, 2})) << "sort id " << id;
    EXPECT_EQ(list[0].id, kClub) << "identified first, sort id " << id;
  }
}

TEST_F(ItemSort, EquipmentPartitionOfABagWithoutEquipmentChangesNothing) {
  mount_all();
  inventory_t list;
  // The three goods are in neither id order nor name order, so an accidental sort would show. The
  // empty list after them must simply stay empty.
  for (const item_t& item : {stack(kKey, 1), stack(kSalve, 2), stack(kGem, 1)}) list.items.push_back(item);
  sort_items(list, kSortEquipment, context);
  EXPECT_EQ(labels(list), (list_t{"key", "salve", "gem"}));
  inventory_t empty;
  sort_items(empty, kSortStandard, context);
  EXPECT_TRUE(empty.empty());
}

TEST_F(ItemSort, TheShuffleSwapsEachPositionWithAnEarlierDraw) {
  mount_all();
  inventory_t list;
  for (int32_t level = 0; level < 10; ++level) {
    // Ten equal blades, with the level as a tag for the starting position.
    item_t item = make(kBlade);
    item.set_level(level);
    list.items.push_back(item);
  }
  plovik::Xorshift::xorshift_t<64> engine;
  engine.set_state(0x0123456789ABCDEFull);
  // The copy is taken after seeding and before the shuffle, so both engines give the same draws
  // and the expected order can be worked out alongside.
  plovik::Xorshift::xorshift_t<64> reference = engine;

  // Position k swaps with a draw from 0 to k, so an item may also stay where it is. Position 0
  // needs no draw, which makes nine draws for ten items.
  std::vector<int32_t> expected(10);
  for (int32_t i = 0; i < 10; ++i) expected[static_cast<size_t>(i)] = i;
  // Ten positions draw far below the rejection limit: each draw is one step.
  for (uint32_t k = 1; k < 10; ++k) std::swap(expected[k], expected[reference.next() % (k + 1)]);

  shuffle_items(list, engine);
  std::vector<int32_t> levels;
  for (const item_t& item : list) levels.push_back(item.level());
  EXPECT_EQ(levels, expected);
  // Equal orders alone would not reveal an extra draw at the end; equal engine states do.
  EXPECT_EQ(engine.state(), reference.state()) << "one step per position from the second on";

  // Sort id 109 shuffles with a fresh engine: the same items, stacks merged.
  inventory_t bagged = bag();
  sort_items(bagged, kSortShuffle, context);
  // The order after this shuffle is not known in advance, so both lists are sorted and only the
  // labels compared.
  list_t got = labels(bagged),
         want = {"club", "tonic", "bow", "blade", "gem", "mail", "salve", "key", "charm", "elixir", "spare"};
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(ColourCodes, StrippedForNamesAndDimmedForDisabledRows) {
  struct case_t {
    std::wstring text, stripped, dimmed;
  };
  // Dimming halves each hex digit by itself and rounds up: f is 15 and becomes 8, 8 becomes 4, 5
  // becomes 3, so ff8080 turns into 884040. Capital digits follow the same rule. A code is a
  // closed bracket pair with only hex digits inside, of any length; [zz] and an unclosed bracket
  // stay as plain text. In "[[ff]x" only the inner pair is a code.
  const case_t cases[] = {
      {L"[ff8080]Club[]", L"Club", L"[884040]Club[]"},
      {L"[0123456789]", L"", L"[0112233445]"},
      {L"[abcdefABCDEF]", L"", L"[566778566778]"},
      {L"a[zz]b", L"a[zz]b", L"a[zz]b"},
      {L"[ff8080", L"[ff8080", L"[ff8080"},
      {L"[[ff]x", L"[x", L"[[88]x"},
      {L"", L"", L""},
  };
  for (const case_t& c : cases) {
    // The wide text is narrowed character by character for the failure message, which is enough
    // for these ASCII cases.
    EXPECT_EQ(strip_colour_codes(c.text), c.stripped) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(dim_colour_codes(c.text), c.dimmed) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(ColourCodes, DimmingKeepsTheBytesAroundTheCodes) {
  // "{0a}" icon code, a CP932 katakana, a colour code.
  const plovik::string_t label("{0a}\x83\x41[ff8080]x[]");
  const plovik::string_t dimmed = dim_colour_codes(label);
  EXPECT_EQ(std::string(dimmed.c_str(), dimmed.size()), "{0a}\x83\x41[884040]x[]");
  // An empty string has nothing to convert and must come back empty.
  EXPECT_TRUE(dim_colour_codes(plovik::string_t()).empty());
}

TEST(StableMergeSort, KeepsEveryElementWhateverTheAnswers) {
  // 37 is odd and no power of two, so the merge has to deal with runs of unequal length.
  std::vector<int> values;
  for (int i = 0; i < 37; ++i) values.push_back(i);
  uint32_t x = 2463534242u;
  // The answers come from a xorshift step and ignore the arguments, so they contradict each other.
  // The seed must not be 0, since this step would then give 0 forever and the same answer each
  // time.
  plovik::camp::stable_merge_sort(values, [&](int, int) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (x & 1) != 0;
  });
  std::vector<int> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, each value must equal its index, which fails if one is lost or appears twice.
  for (int i = 0; i < 37; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST(StableMergeSort, MatchesTheStandardStableSort) {
  std::vector<std::pair<int, int>> values;
  uint32_t x = 88675123u;
  // 200 elements share 7 keys, so there are many ties. The second number is the original position
  // and shows whether equal keys kept their order.
  for (int i = 0; i < 200; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    values.emplace_back(static_cast<int>(x % 7), i);
  }
  auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::vector<std::pair<int, int>> ours = values, theirs = values;
  plovik::camp::stable_merge_sort(ours, by_key);
  std::stable_sort(theirs.begin(), theirs.end(), by_key);
  // The comparison function looks at the key alone, but pairs are equal only if both numbers
  // match, so a swap within one key is caught here.
  EXPECT_EQ(ours, theirs);
}

}  // namespace
