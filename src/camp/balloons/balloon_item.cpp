// The balloon's item page: the name with its status and shortcut, the
// description, the power line with its bonuses, and the passive effects of
// equipment or the stack size of other items.
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/item.h"
#include "data/tables.h"

namespace plovik::camp {

namespace {

using namespace balloon_layout;

// Row of the power line. add_item_stats also returns it when it draws nothing, so the stack size
// of an item without a power line lands here.
constexpr int32_t kStatRow = 13;
constexpr double kBodyIndent = 2.0;

constexpr int32_t kStatusFormat = 182;
constexpr int32_t kSkillItemType = 10;
constexpr int32_t kCountFormat = 251;
constexpr int32_t kCountFormatOfCategory = 252;
constexpr int32_t kCountCategory = 0x21000062;
constexpr uint8_t kThrownWeapon = 0x10;  // record byte +24 of a weapon

// Colour marks put around the figures of a compared item: red for a negative delta, blue for a
// positive one.
constexpr const char* kLoss = "[ff3f3f]";
constexpr const char* kGain = "[3f7fff]";

const string_t& bt(int32_t group, int32_t id) { return battle::text(group, id); }

void put(std::ostringstream& out, const string_t& s) {
  out.write(s.c_str(), static_cast<std::streamsize>(s.size()));
}

// The phrases of the passive line, equal phrases counted once each.
class phrases_t {
 public:
  // The list is searched from the front, so phrases keep the order of their first appearance and a
  // repeat just raises the count. Dropping empty phrases here keeps join from writing a separator
  // with nothing after it.
  void add(const string_t& phrase) {
    if (phrase.empty()) return;
    for (auto& [text, count] : entries_)
      if (text == phrase) {
        ++count;
        return;
      }
    entries_.emplace_back(phrase, 1);
  }
  // Writes a phrase as often as it was added, with repeats side by side at the place of the first.
  // Adding A, B, A gives text 264, A, text 265, A, text 265, B. An empty list gives an empty
  // string, without the opening text.
  string_t join() const {
    std::ostringstream out;
    const string_t* separator = &bt(0, 264);
    for (const auto& [phrase, count] : entries_)
      for (int32_t n = 0; n < count; ++n) {
        put(out, *separator);
        put(out, phrase);
        separator = &bt(0, 265);
      }
    return string_t(out.str());
  }

 private:
  std::vector<std::pair<string_t, int32_t>> entries_;
};

using row_t = data::passive_record_t;

// Calls `f` once per entry of the kind, as many times as the entry counts.
template <class F>
void each(const data::passive_set_t& set, int32_t kind, F&& f) {
  // One kind can have several entries, and equal_range spans them. Entries without a row are
  // passed over, so the callbacks can read their row unchecked.
  auto [first, last] = set.equal_range(info::passive{kind});
  for (auto it = first; it != last; ++it) {
    if (!it->second.passive.row) continue;
    for (uint32_t n = 0; n < it->second.count; ++n) f(it->second.passive.row);
  }
}

// Asks for presence alone: unlike in each, an entry counts even without a row, and its count makes
// no difference.
bool holds(const data::passive_set_t& set, int32_t kind) { return set.count(info::passive{kind}) != 0; }

string_t with_name(int32_t format, const string_t& name) {
  return battle::format_text(bt(0, format), "s", name.c_str());
}

// The battle-text ids whose lists hold the phrases of each attribute passive.
constexpr std::array<std::pair<int32_t, int32_t>, 11> kAttributes = {{{0x24000014, 297},
                                                                      {0x24000001, 298},
                                                                      {0x24000002, 299},
                                                                      {0x24000003, 300},
                                                                      {0x24000004, 301},
                                                                      {0x24000006, 302},
                                                                      {0x24000005, 303},
                                                                      {0x24000008, 304},
                                                                      {0x2400000B, 305},
                                                                      {0x2400000D, 306},
                                                                      {0x2400000F, 307}}};

// The fields of a passive row the phrases read.
int32_t mode_of(row_t row) { return row.target(); }
int32_t option_of(row_t row) { return row.value(0); }

}  // namespace

// The order of the blocks below is the order of the phrases on the line, since the list keeps
// first appearances in place. Moving a block changes what the player reads first.
string_t balloon_viewer_t::passive_text(const data::item_t& item, const data::passive_set_t& set) {
  phrases_t list;
  each(set, 21, [&](row_t) { list.add(bt(0, 270)); });
  for (const int32_t kind : {2, 3}) {
    // Kinds 2 and 3 share the text ids of kAttributes, and the kind picks the element of that text
    // list. As the table is the outer loop, phrases follow table order, and a row whose key is not
    // in the table adds nothing.
    const int32_t element = kind == 2 ? 7 : 12;
    for (const auto& [key, base] : kAttributes)
      each(set, kind, [&, key = key, base = base](row_t row) {
        if (row.key() == key) list.add(battle::text_item(0, base, element));
      });
  }
  if (holds(set, 19)) list.add(bt(0, 267));
  // The count of a pair is not read, so a pair gives at most one phrase, and none when neither
  // amount is above zero.
  for (const auto& [row, count] : data::count_by_key(info::passive{57}, set))
    if (row.first_amount() > 0 || row.second_amount() > 0) list.add(with_name(268, bt(1, row.key())));
  if (holds(set, 20)) list.add(bt(0, 269));
  // The two sign tests are independent: amounts of opposite sign add both phrases, two zeros add
  // neither.
  each(set, 97, [&](row_t row) {
    const float a = row.first_amount();
    const float b = row.second_amount();
    const string_t& name = row.key() == 1 ? bt(1, kCountCategory) : bt(0, 263);
    if (a > 0 || b > 0) list.add(with_name(281, name));
    if (a < 0 || b < 0) list.add(with_name(282, name));
  });
  each(set, 9, [&](row_t row) {
    if (row.second_amount() > 0) list.add(bt(0, 283));
    if (row.second_amount() < 0) list.add(bt(0, 284));
  });
  each(set, 72, [&](row_t row) {
    const float b = row.second_amount();
    if (b == 0) return;
    // The key is signed, hence the cast before comparing it with 0x80000000. That value takes a
    // fixed name; other keys look up their own and are skipped below when it is empty.
    const string_t& name = static_cast<uint32_t>(row.key()) == 0x80000000u ? bt(0, 259) : bt(1, row.key());
    if (!name.empty()) list.add(with_name(b > 0 ? 285 : 286, name));
  });
  each(set, 115, [&](row_t row) {
    const float a = row.first_amount();
    const float b = row.second_amount();
    // An empty name does not suppress the phrase here, unlike for kind 72 above; the format is
    // then filled with nothing.
    const string_t name = option_of(row) == 1 ? bt(1, kCountCategory) : string_t();
    if (a > 0 || b > 0) list.add(with_name(291, name));
    if (a < 0 || b < 0) list.add(with_name(292, name));
  });
  each(set, 10, [&](row_t row) {
    if (mode_of(row) > 0) list.add(bt(0, 279));
    if (mode_of(row) < 0) list.add(bt(0, 280));
  });
  each(set, 15, [&](row_t) { list.add(bt(0, 278)); });
  // The two amounts have names of their own, 260 and 261, so they are reported separately. A
  // positive first and a negative second amount give 289 with 260, then 290 with 261.
  each(set, 105, [&](row_t row) {
    const float a = row.first_amount();
    const float b = row.second_amount();
    if (a > 0) list.add(with_name(289, bt(0, 260)));
    if (a < 0) list.add(with_name(290, bt(0, 260)));
    if (b > 0) list.add(with_name(289, bt(0, 261)));
    if (b < 0) list.add(with_name(290, bt(0, 261)));
  });
  each(set, 13, [&](row_t row) {
    if (row.first_amount() < 0) list.add(bt(0, 287));
    if (row.first_amount() > 0) list.add(bt(0, 288));
  });
  // Kinds whose mere presence makes the phrase. The order of the array sets the order on the line.
  constexpr std::array<std::pair<int32_t, int32_t>, 5> kPresent = {
      {{12, 277}, {16, 275}, {65, 274}, {14, 276}, {107, 273}}};
  for (const auto& [kind, phrase] : kPresent)
    if (holds(set, kind)) list.add(bt(0, phrase));
  // The last two phrases come from the item itself, not from the passive set.
  if (item.unit && (item.unit.item_flags() & data::kUnitSealingKind)) list.add(bt(0, 266));
  if (item.is_equipment() && item.is_sealed()) list.add(bt(0, 272));
  return list.join();
}

// Sums the record's four amounts per stat first, so two amounts for one stat show as a single
// figure, then appends the element percentages found in the item's passives.
string_t balloon_viewer_t::item_bonus_text(const data::item_t& item) {
  if (!item.unit) return string_t();
  std::array<float, 4> flat{};
  std::array<float, 4> rate{};
  // Four bits per amount, lowest first: 8 marks it used, 4 makes it a rate, the low two pick the
  // stat. With 0xD9 and amounts 5 and 0.25, the 9 adds 5 flat to stat 1 and the D adds a rate of
  // 0.25 to it, which writes text 328 and "25%+5 ".
  const auto fields = static_cast<uint32_t>(item.unit.grow_id_or_bonus());
  const std::array<float, 4> amounts = {item.unit.base(1), item.unit.base(2), item.unit.base(3),
                                        item.unit.fourth_amount()};
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t field = fields >> (4 * i) & 0x0F;
    if (!(field & 0x08)) continue;
    (field & 0x04 ? rate : flat)[field & 0x03] += amounts[i];
  }

  std::ostringstream out;
  bool wrote = false;
  for (size_t slot = 0; slot < 4; ++slot) {
    // The casts drop the fraction, so a flat sum of 0.5 becomes 0 and the stat is left out.
    const int32_t f = static_cast<int32_t>(flat[slot]);
    const int32_t r = static_cast<int32_t>(rate[slot] * 100.0f);
    if (f == 0 && r == 0) continue;
    wrote = true;
    put(out, bt(0, 327 + static_cast<int32_t>(slot)));
    if (r != 0) out << r << "%";
    // A negative number brings its own minus sign; the plus has to be written.
    if (f != 0) out << (f > 0 ? "+" : "") << f;
    out << " ";
  }

  std::array<int32_t, 3> element{};
  if (const data::passive_set_ptr set = data::item_passives(item, 0, true)) {
    each(*set, 5, [&](row_t row) {
      if (mode_of(row) != 1 || row.key() < 0 || row.key() > 2) return;
      // Cut to whole percent row by row before adding: two rows of 0.125 give 24, not 25.
      element[static_cast<size_t>(row.key())] += static_cast<int32_t>(row.second_amount() * 100.0f);
    });
  }
  if (element[0] != 0 || element[1] != 0 || element[2] != 0) {
    // Three equal amounts share one figure behind the three names, but only once a stat bonus has
    // been written. Without one they are written separately.
    if (wrote && element[0] == element[1] && element[1] == element[2]) {
      for (int32_t i = 0; i < 3; ++i) put(out, bt(3, i));
      put(out, bt(0, 258));
      out << element[0] << "% ";
    } else {
      for (int32_t i = 0; i < 3; ++i) {
        if (element[static_cast<size_t>(i)] == 0) continue;
        put(out, bt(3, i));
        put(out, bt(0, 258));
        out << element[static_cast<size_t>(i)] << "% ";
      }
    }
  }
  return string_t(out.str());
}

// Returns the row where the caller goes on; item puts the passives or the stack size there. A
// delta of 0 means there is nothing to compare with.
int32_t balloon_viewer_t::add_item_stats(page_t& page, const data::item_t& item, int32_t delta) {
  const int32_t type = item.type();
  if (type == data::kTypeWeapon || type == data::kTypeProtector) {
    // The power itself, and what the record's bonuses and the refinement add to it.
    data::unit_stats_t base_stats{};
    // Without a system or its io the base stats stay zero.
    if (system && system->io) system->io->player_base_stats(base_stats);
    data::unit_stats_t stats{};
    double refined = 0.0;
    const double base = item.power();
    double ignored = 0.0;
    // The same variable takes two of the outputs, so both end up in one figure. The first output
    // is not read, because the base comes from power().
    item.add_stats(ignored, stats, refined, refined, base_stats, nullptr);
    const int stat = item.stat_index();
    // A negative index means no stat. It has to be caught before the cast, which would turn it
    // into a huge subscript.
    const double bonus1 = stat >= 0 ? stats[static_cast<size_t>(stat)] : 0.0;
    // The two parts are added before the fraction is dropped: 2.5 and 1.7 give 4, not 3. With a
    // base of 10.6 the total is then 14.
    const auto bonus = static_cast<int32_t>(bonus1 + refined);
    const auto total = static_cast<int32_t>(base + bonus);

    const bool thrown = type == data::kTypeWeapon && (item.unit.weapon_flags() & kThrownWeapon);
    string_t line = bt(0, type == data::kTypeProtector ? 256 : thrown ? 257 : 255);
    if (delta != 0) {
      // The delta goes into the total alone; bonus and base stay those of the item shown.
      const char* colour = delta < 0 ? kLoss : kGain;
      line += battle::format_text(bt(0, 254), "siiisi", colour, total + delta, bonus,
                                  static_cast<int32_t>(base), colour, delta);
    } else {
      // Sign and magnitude are passed apart, so a base of -5 arrives as "-" and 5.
      line += battle::format_text(bt(0, 253), "iisi", total, bonus, base < 0 ? "-" : "+",
                                  static_cast<int32_t>(std::fabs(base)));
    }
    line += item_bonus_text(item);
    return page.add_left_text(kStatRow, line, true, false, kBodyIndent);
  }
  if (type == 6) {
    string_t line;
    string_t::format(line, "%s%d", bt(0, 255).c_str(), static_cast<int32_t>(item.unit.base(0)));
    return page.add_left_text(kStatRow, line, true, false, kBodyIndent);
  }
  // The added space keeps the text from being empty when the equipment has no bonus.
  if (item.is_equipment())
    return page.add_left_text(kStatRow, item_bonus_text(item) + " ", true, false, kBodyIndent);
  return kStatRow;
}

std::shared_ptr<void> balloon_viewer_t::item(const data::item_t& shown_item, int32_t delta) {
  page_t page = begin_page();
  data::item_t item = shown_item;  // naming and identification cache on the item
  string_t title = item.long_text(true, true);
  const bool known = item.id != 0 && item.is_identified();
  if (known) {
    const string_t status = item.status_text();
    if (!status.empty()) title += battle::format_text(bt(0, kStatusFormat), "s", status.c_str());
    // A shortcut matches on both parts of the key: the level for equipment, 0 for the rest.
    title += shortcut_text({item.id, item.is_equipment() ? item.level() : 0});
  }
  page.add_text(kTitleRow, kLeft, title, true, false, 0.0);
  // An unidentified item stops at its title, so its description and figures stay hidden.
  if (!known) return page.handle;

  page.add_text(kBodyRow, kLeft, battle::text_item(1, item.id, 1), true, false, kBodyIndent);
  if (!item.unit) return page.handle;
  // The lookup may find no record; add_skill_summary then adds nothing.
  if (item.unit.type() == kSkillItemType) add_skill_summary(page, data::find_skill_record(item.id), false);

  const int32_t row = add_item_stats(page, item, delta);
  if (item.is_equipment()) {
    const data::passive_set_ptr set = data::item_passives(item, 0, true);
    const string_t passives = set ? passive_text(item, *set) : string_t();
    if (!passives.empty()) page.add_left_text(row, passives, true, false, kBodyIndent);
  } else if (const int32_t count = item.unit.stack_limit_or_weapon_kind(); count > 1) {
    // The stack size takes the row the passives use on equipment; a limit of 1 or less is not
    // shown.
    const int32_t format = item.unit.category() == kCountCategory ? kCountFormatOfCategory : kCountFormat;
    page.add_left_text(row, battle::format_text(bt(0, format), "i", count), true, false, kBodyIndent);
  }
  return page.handle;
}

}  // namespace plovik::camp
