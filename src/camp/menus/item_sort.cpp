/*
 * Sorts an inventory by a numeric sort id and rewrites the colour codes in item texts. sort_items
 * merges stacks, reads each item once into a key, sorts pointers to those keys and copies the
 * items out in the new order, so the list must stay untouched while the keys point into it. Ids
 * 110 to 118 use a comparison, and the higher ids move matching items to the front. The
 * comparisons build on one another: the standard and gated orderings fall back on detailed_before,
 * which asks strength_compare. Stripping, used for name keys, and dimming share one scanner and
 * differ in what they put in a code's place.
 */
#include "camp/menus/item_sort.h"

#include <algorithm>
#include <climits>

#include "camp/menus/stable_merge_sort.h"
#include "camp/support.h"
#include "data/camp_io.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::camp {

namespace {

using data::item_t;
using key_t = item_sort_key_t;

constexpr int32_t kType6 = 6;
constexpr int32_t kSkillAmountType = 2;
constexpr int32_t kSkillFormulaType = 3;
constexpr int32_t kSkillFormulaParam = 21;

bool is_hex(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Expects a digit that is_hex accepts. The two tests rely on the character order: decimal digits,
// then capitals, then small letters.
int hex_value(wchar_t c) {
  if (c <= L'9') return c - L'0';
  if (c <= L'F') return c - L'A' + 10;
  return c - L'a' + 10;
}

// The end of the colour code opening at `open` ("[" hex* "]"), or npos.
size_t code_end(std::wstring_view text, size_t open) {
  // For "[ff]" opened at 0 this gives 3 and for "[]" it gives 1. In "[fx]" the scan stops at the
  // x, so it is no code.
  size_t j = open + 1;
  while (j < text.size() && is_hex(text[j])) ++j;
  return j < text.size() && text[j] == L']' ? j : std::wstring_view::npos;
}

// Copies `text`; each colour code goes through `code` (out, its digits),
// which appends what stands in its place.
template <class Code>
std::wstring rewrite_colour_codes(std::wstring_view text, Code code) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'[') {
      if (const size_t end = code_end(text, i); end != std::wstring_view::npos) {
        code(out, text.substr(i + 1, end - i - 1));
        // The loop's own increment then steps over the closing bracket. A bracket that opens no
        // code is copied as plain text and the scan goes on right behind it, so "[[ff]" keeps its
        // first bracket and still has one code.
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The base stat a type-2 effect adds to its amount, by its first parameter.
double added_stat(int32_t param, const data::unit_stats_t& base) {
  const uint32_t low = static_cast<uint32_t>(param) & 0xFF;
  // The order of the tests decides when several bits are set: 0x10 beats all the others, and 0x0C
  // gives the whole of base[0], not half. With none of these bits set the result is base[1].
  if (low & 0x10) return 0;
  if (low & 0x04) return base[0];
  if (low & 0x08) return base[0] / 2;
  if (low & 0x02) return base[3];
  return base[1];
}

double skill_amount(data::skill_record_t skill, const data::unit_stats_t& base) {
  if (skill.type() == kSkillAmountType) {
    // Both the inner sum and the product are held at 1 or more. Amounts 2 and 10 with an added
    // stat of 5 give 2 * 15 = 30.
    const double v = skill.amount(1) + added_stat(skill.param(0), base);
    return std::max(1.0, skill.amount(0) * std::max(1.0, v));
  }
  if (skill.type() == kSkillFormulaType) {
    const int32_t stat = skill.param(1);
    // The parameter counts stats from 1. Outside 1 to 4 the stat counts as 0, which leaves only
    // the fixed part: amounts 2, 10 and 3 give (2 * 4 + 10) * 3 = 54 with a stat of 4, and 30
    // without one.
    const double s = stat >= 1 && stat <= 4 ? base[static_cast<size_t>(stat - 1)] : 0.0;
    return std::max(1.0, (skill.amount(0) * s + skill.amount(1)) * skill.amount(2));
  }
  return 0;
}

double stat_sum(const item_t& item, const data::unit_stats_t& base) {
  data::unit_stats_t stats{};
  double scratch = 0;
  const int index = item.stat_index();
  // An item with a negative stat index still needs somewhere to write; scratch takes those values
  // and keeps them out of the sum.
  double& target = index >= 0 ? stats[static_cast<size_t>(index)] : scratch;
  item.add_stats(target, stats, target, target, base, nullptr);
  return round_half_even_d(stats[0] + stats[1] + stats[2] + stats[3]);
}

bool is_weapon(const key_t& k) { return k.equipment && k.type == data::kTypeWeapon; }
// The record field has two meanings, so the result is a weapon class only for weapons; callers
// test the type first.
int32_t weapon_class(const key_t& k) { return k.unit ? k.unit.stack_limit_or_weapon_kind() : 0; }
int32_t gated_owner(const key_t& k, bool identified) { return identified ? k.owner : kUnidentifiedKey; }

template <class T>
int compare(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Covers the position, name and sale sorts too, because their ties end in detailed_before, which
// reads the strengths.
bool sorts_strength(item_sort_id id) { return id >= kSortStandard && id <= kSortStrengthDown; }

// The item-side test of a partitioning sort id.
bool partition_test(item_sort_id id, const key_t& k) {
  const uint32_t uid = static_cast<uint32_t>(k.item->id);
  const bool in_6 = uid >= 0x6000000u && uid <= 0x6FFFFFFu;
  switch (id) {
    case kSortEquipment:
      return k.equipment;
    case kSortWeapons:
      return k.type == data::kTypeWeapon;
    case kSortProtectors:
      return k.type == data::kTypeProtector;
    case kSortAccessories:
      return k.type == data::kTypeAccessory;
    case kSortType6:
      return k.type == kType6;
    case kSortSkillType2:
      return !k.equipment && k.skill_type == kSkillAmountType;
    case kSortSkillType3:
      return !k.equipment && k.skill_type == kSkillFormulaType && k.skill_param == kSkillFormulaParam;
    case kSortIdGroup0:
      return in_6 && (uid & 0xF00000u) == 0;
    case kSortIdGroup1:
      return in_6 && (uid >> 20 & 0xFu) == 1;
    case kSortIdGroup2:
      return in_6 && (uid >> 20 & 0xFu) == 2;
    case kSortId8:
      return uid >= 0x8000000u && uid <= 0x8FFFFFFu;
    default:  // 121 to 125
      // Id 123 tests bit 1 << 2, that is class bit 0x04.
      return k.type == data::kTypeWeapon && (weapon_class(k) & (1 << (id - kSortWeaponClassFirst)));
  }
}

// Identified items first, then `by` (-1, 0, 1) between identified ones, ties
// by the detailed comparison. The key of an unidentified item is not known to
// the player, so two of them keep their order unless their kinds differ.
template <class By>
auto gated(By by) {
  return [by](const key_t* a, const key_t* b) {
    if (a->identified != b->identified) return a->identified;
    if (a->identified)
      if (const int c = by(*a, *b)) return c < 0;
    return detailed_before(*a, *b, a->identified, b->identified);
  };
}

using order_t = std::vector<const key_t*>;

// A comparison given here need not be a strict weak order, which std::sort and std::stable_sort
// require. In standard_before, take X identified in category 1 at position 9, Y unidentified in
// category 1 at position 1, and Z identified in category 2 at position 5: X precedes Y, Y precedes
// Z, and Z precedes X.
template <class Before>
void sort_order(order_t& order, Before before) {
  thread_local order_t scratch;
  stable_merge_sort(order, scratch, [&](const key_t* a, const key_t* b) { return before(a, b); });
}

// Both groups keep their inner order: potion, sword, herb, axe under id 120 become sword, axe,
// potion, herb. With `sort_front` the matching group is then ordered by owner, unidentified items
// last.
void partition(order_t& order, item_sort_id id, bool sort_front) {
  const auto middle = std::stable_partition(order.begin(), order.end(),
                                            [id](const key_t* k) { return partition_test(id, *k); });
  if (!sort_front) return;
  order_t front(order.begin(), middle);
  sort_order(front, [](const key_t* a, const key_t* b) {
    return gated_owner(*a, a->identified) < gated_owner(*b, b->identified);
  });
  std::copy(front.begin(), front.end(), order.begin());
}

}  // namespace

const std::vector<item_sort_id>& default_sort_keys() {
  static const std::vector<item_sort_id> keys{110, 113, 118, 119, 120, 121, 122, 123, 124, 125,
                                              126, 127, 128, 129, 130, 131, 132, 133, 134};
  return keys;
}

sort_context_t sort_context(io_t& io) {
  sort_context_t context;
  context.active_player = io.active_player();
  io.player_base_stats(context.base_stats);
  return context;
}

// The offset puts the active player's equipment ahead of the others': with player 3 active, owner
// 3 keeps key 3 while owner 1 gets 32768. The sum is done unsigned because signed overflow would
// be undefined.
int32_t owner_key(const item_t& item, int32_t active_player, bool gated_key) {
  if (gated_key && !item.peek_identified()) return kUnidentifiedKey;
  if (!item.is_worn()) return kNotWornKey;
  const int32_t owner = item.owner();
  return owner == active_player ? owner : static_cast<int32_t>(static_cast<uint32_t>(owner) + 0x7FFFu);
}

// The key points at `item`, which must stay in place for as long as the key is used.
item_sort_key_t make_sort_key(const item_t& item, const sort_context_t& context, item_sort_id id) {
  key_t k;
  k.item = &item;
  k.unit = item.unit;
  k.type = item.type();
  k.identified = item.peek_identified();
  k.equipment = item.is_equipment();
  k.owner = owner_key(item, context.active_player, false);
  k.property_count = item.property_count();
  k.count = item.count();
  k.position = item.unit ? item.unit.position() : INT_MAX;
  if (!k.equipment) {
    if (const data::skill_record_t skill = data::find_skill_record(item.id)) {
      k.skill_type = skill.type();
      k.skill_param = skill.param(0);
      if (sorts_strength(id)) k.skill_amount = skill_amount(skill, context.base_stats);
    } else {
      // Marks a missing skill record, so that strength_compare does not take two such items for
      // the same skill type.
      k.skill_type = INT_MIN;
    }
  }
  if (sorts_strength(id) && (k.equipment || k.type == kType6))
    k.stat_sum = stat_sum(item, context.base_stats);
  if (id == kSortNameUp || id == kSortNameDown) {
    item_t copy = item;  // the texts settle an undecided item; the list's copy stays as it is
    k.name = strip_colour_codes(to_wstring(copy.status_text()));
  }
  if (id == kSortSaleUp || id == kSortSaleDown) k.sale_value = item.sell_price();
  return k;
}

// Like is compared with like by number first. On a tie, or between different kinds, weapons rank
// above type 6, type 6 above other equipment, and equipment above the rest.
int strength_compare(const key_t& a, const key_t& b, bool a_identified, bool b_identified) {
  if (!a_identified || !b_identified) return 0;
  if ((a.equipment && b.equipment) || (a.type == kType6 && b.type == kType6)) {
    if (const int c = compare(a.stat_sum, b.stat_sum)) return c;
  } else if (!a.equipment && !b.equipment && a.skill_type != INT_MIN && a.skill_type == b.skill_type) {
    // Type 3 amounts are compared only when the first parameters match; otherwise the pair goes on
    // to the tests by kind.
    const bool comparable = a.skill_type == kSkillAmountType ||
                            (a.skill_type == kSkillFormulaType && a.skill_param == b.skill_param);
    if (comparable)
      if (const int c = compare(a.skill_amount, b.skill_amount)) return c;
  }
  if (is_weapon(a) != is_weapon(b)) return is_weapon(a) ? 1 : -1;
  if ((a.type == kType6) != (b.type == kType6)) return a.type == kType6 ? 1 : -1;
  if (a.equipment != b.equipment) return a.equipment ? 1 : -1;
  return 0;
}

bool detailed_before(const key_t& a, const key_t& b, bool a_identified, bool b_identified) {
  const bool a_record = static_cast<bool>(a.unit), b_record = static_cast<bool>(b.unit);
  if (a_record != b_record) return a_record;
  if (a.type != b.type) return a.type < b.type;
  if (a.type == data::kTypeWeapon && weapon_class(a) != weapon_class(b))
    return weapon_class(a) < weapon_class(b);
  // The order of these two tests makes a pair of unidentified items a tie, since neither comes
  // before the other.
  if (!a_identified) return false;
  if (!b_identified) return true;
  if (a.equipment && b.equipment) {
    if (const int c = compare(gated_owner(a, a_identified), gated_owner(b, b_identified))) return c < 0;
    if (a.property_count != b.property_count) return a.property_count > b.property_count;
  }
  // The weaker item comes first here, whereas more properties and larger stacks go to the front.
  if (const int s = strength_compare(a, b, a_identified, b_identified)) return s < 0;
  if (!a.equipment && !b.equipment && a.count != b.count) return a.count > b.count;
  return false;
}

bool standard_before(const key_t& a, const key_t& b) {
  if (a.owner != b.owner) return a.owner < b.owner;
  // The owner key is not gated, so worn items stay with their wearer even when unidentified.
  // Between different categories the table position then outranks being identified.
  if ((!a.identified || !b.identified) && a.unit && b.unit && a.unit.category() != b.unit.category()) {
    if (a.position != b.position) return a.position < b.position;
    return detailed_before(a, b, true, true);
  }
  if (!a.identified) return false;
  if (!b.identified) return true;
  if (a.position != b.position) return a.position < b.position;
  return detailed_before(a, b, true, true);
}

// Three items have 2 * 3 = 6 ways to be drawn, one for each possible order. Lists of one item or
// none stay as they are.
void shuffle_items(data::inventory_t& list, Xorshift::xorshift_t<64>& engine) {
  for (size_t k = 1; k < list.size(); ++k)
    std::swap(list[k], list[Xorshift::uniform_below(engine, static_cast<uint32_t>(k + 1))]);
}

void sort_items(data::inventory_t& list, item_sort_id id, const sort_context_t& context) {
  if (list.empty()) return;
  // Must come before the keys are made, as they hold item addresses and counts. It also happens
  // for ids that reorder nothing.
  list.merge_stacks();
  if (id == kSortShuffle) {
    Xorshift::xorshift_t<64> engine;
    engine.seed();
    shuffle_items(list, engine);
    return;
  }
  if (id < kSortStandard || id > kSortId8) return;

  std::vector<key_t> keys;
  keys.reserve(list.size());
  for (const item_t& item : list) keys.push_back(make_sort_key(item, context, id));
  order_t order;
  order.reserve(keys.size());
  // The pointers are taken only once `keys` is complete, because a growing vector would move its
  // elements.
  for (const key_t& k : keys) order.push_back(&k);

  // Among ids 112 to 118 the even ones run downwards. Only the main comparison is negated, so
  // identified items still lead and ties are broken the same way in both directions.
  const int sign = id % 2 == 0 && id >= kSortPositionDown && id <= kSortStrengthDown ? -1 : 1;
  switch (id) {
    case kSortStandard:
      sort_order(order, [](const key_t* a, const key_t* b) { return standard_before(*a, *b); });
      break;
    case kSortPositionUp:
    case kSortPositionDown:
      sort_order(order, gated([sign](const key_t& a, const key_t& b) {
                   return sign * compare(a.position, b.position);
                 }));
      break;
    case kSortNameUp:
    case kSortNameDown:
      sort_order(order,
                 gated([sign](const key_t& a, const key_t& b) { return sign * a.name.compare(b.name); }));
      break;
    case kSortSaleUp:
    case kSortSaleDown:
      sort_order(order, gated([sign](const key_t& a, const key_t& b) {
                   return sign * compare(a.sale_value, b.sale_value);
                 }));
      break;
    case kSortStrengthUp:
    case kSortStrengthDown:
      sort_order(order, gated([sign](const key_t& a, const key_t& b) {
                   return sign * strength_compare(a, b, a.identified, b.identified);
                 }));
      break;
    default:
      partition(order, id, id <= kSortAccessories);
      break;
  }

  std::vector<item_t> sorted;
  sorted.reserve(order.size());
  // Copies rather than moves, since several keys' items still lie in the list that is being read.
  for (const key_t* k : order) sorted.push_back(*k->item);
  list.items.swap(sorted);
}

std::wstring strip_colour_codes(std::wstring_view text) {
  return rewrite_colour_codes(text, [](std::wstring&, std::wstring_view) {});
}

std::wstring dim_colour_codes(std::wstring_view text) {
  return rewrite_colour_codes(text, [](std::wstring& out, std::wstring_view digits) {
    out += L'[';
    // The largest digit, f, gives (15 + 1) / 2 = 8, so one decimal digit is enough and the code
    // keeps its length.
    for (wchar_t digit : digits) out += static_cast<wchar_t>(L'0' + (hex_value(digit) + 1) / 2);
    out += L']';
  });
}

string_t dim_colour_codes(const string_t& label) {
  return narrow_basic_string(dim_colour_codes(to_wstring(label)));
}

}  // namespace plovik::camp
