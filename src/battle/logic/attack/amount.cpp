/*
 * Turns one use of a skill row or item on one target into a damage figure. compute_amount runs
 * numbered steps over a single running amount: base, critical or strong hit, defence, multipliers,
 * resistance, difficulty, then the special kills and limits. The steps are not interchangeable,
 * because flat additions, floors of 1 and random draws sit between the factors. The helpers before
 * it read passive entries of the user's source or the target's source and fold them into sums,
 * spreads or pairs. Besides its result it writes to the subject, to the target's log lines and to
 * the shared dungeon engines.
 */
#include "battle/logic/attack/amount.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/attack/attack_lines.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

// The largest finite float. Held in a double, it can still be multiplied by the later steps
// without overflowing, and the conversion in step 12 then saturates it.
constexpr double kFloatMax = 3.4028234663852886e38;
// The smallest normal double, used as the least divisor so that a zero sum of percentages never
// divides by zero.
constexpr double kTiny = 2.2250738585072014e-308;
constexpr int32_t kFamilyAlias = 0x28000001;
enum : uint32_t {
  kCriticalConfig = 56,
  kCriticalScaleConfig = 57,
  kFamilyBonusConfig = 62,
  kStrongMultConfig = 133,
  kStrongAddConfig = 134,
};

double stat_of(const participant_t& a, const participant_t& b, int32_t k) {
  return participant_t::stat(a, b, k);
}

// T's family, or the alias of passive 30; 0 for none.
int32_t target_family(unit::unit_t& target) {
  // The alias replaces the real family only for the multiplier of step 6. The critical test and
  // step 16 ask family_of directly and so still see the race's own family.
  if (target.has_passive(30)) return kFamilyAlias;
  return family_of(target.race);
}

// The smallest negative plus the largest non-negative `rate_b` of the entries.
template <class Source, class Filter>
double spread_of(const Source& source, int32_t kind, Filter fn) {
  // Values do not add up within a sign: -0.2, -0.1, 0.3 and 0.5 give -0.2 + 0.5 = 0.3. With no
  // entries the result is 0.
  double low = 0.0;
  double high = 0.0;
  bool any_high = false;
  source.any(kind, [&](data::passive_record_t e) {
    if (!fn(e)) return false;
    const double v = rate_b(e);
    if (v < 0.0)
      low = std::min(low, v);
    else if (!any_high || v > high) {
      high = v;
      any_high = true;
    }
    return false;
  });
  return low + high;
}

// The entry's key names one of the unit's conditions (any bad one for the any key).
bool condition_matches(unit::unit_t& unit, int32_t condition_key) {
  const data::condition_set_t* own = unit.own_passives();
  if (!own) return false;
  for (const auto& entry : *own) {
    const int32_t id = entry.second.condition_id;
    // Entries without a condition are passed over, so a key of 0 matches nothing.
    if (id == 0) continue;
    if (condition_key == kAnyKey ? is_bad_condition(id) : id == condition_key) return true;
  }
  return false;
}

// Each distinct entry of the kind once, whose condition key applies to `unit`:
// its value by `rank`.
template <class Source>
double condition_bonus(const Source& source, int32_t kind, unit::unit_t& unit, int32_t rank) {
  double sum = 0.0;
  // The record's address is its identity, so two different records with equal values both count.
  const uint8_t* last = nullptr;
  source.any(kind, [&](data::passive_record_t e) {
    if (e.data() == last) return false;  // one entry's counts follow each other
    last = e.data();
    if (condition_matches(unit, key(e))) sum += rate(e, rank);
    return false;
  });
  return sum;
}

// The (A, B) pair of the last entry of the kind.
template <class Source, class Filter>
bool last_pair(const Source& source, int32_t kind, Filter fn, double& a, double& b) {
  // A later match overwrites an earlier one instead of adding to it. With no match, a and b keep
  // what the caller put in them.
  bool found = false;
  source.any(kind, [&](data::passive_record_t e) {
    if (!fn(e)) return false;
    a = rate_a(e);
    b = rate_b(e);
    found = true;
    return false;
  });
  return found;
}

// The flat part is added after scaling and is not scaled itself: 100 with a = 5 and b = 0.2 gives
// 125.
double apply_pair(double amount, double a, double b) { return amount * (1.0 + b) + a; }

// The grown growth base k (1 to 4) of a floor object's record.
double object_stat(data::unit_record_t object, int32_t k, unit::unit_t& user) {
  // stat_base may ask for 17, 21 or 26, which a floor object does not have; those give 0.
  if (k < 1 || k > 4) return 0.0;
  const int i = k - 1;
  const double b = object.base(i);
  const data::grow_record_t grow = data::find_grow_record(object.grow_id_or_bonus());
  if (!grow) return b;
  const int32_t level = std::max(user.owner && user.owner->floor ? user.owner->floor->level : 1, 1);
  double value = b;
  // Growth is always taken from the level 1 base, not compounded. With base 100, by_base 0.1 and
  // by_level 2, level 2 gives 100 + 10 + 4 = 114 and level 3 gives 114 + 10 + 6 = 130.
  for (int32_t n = 2; n <= level; ++n) value = value + b * grow.by_base(i) + n * grow.by_level(i);
  return value;
}

// The stat part of the base amount (rule 4 of the base).
double stat_base(const amount_args_t& a, int32_t& attr) {
  const uint8_t p0 = row_param_byte(a.row, 0);
  const uint8_t p1 = row_param_byte(a.row, 1);
  // When several bits are set the leftmost test wins; with none set the stat is 2.
  const int32_t k = (p1 & 0x10) ? 26 : (p0 & 0x04) ? 17 : (p0 & 0x08) ? 21 : (p0 & 0x02) ? 4 : 2;
  unit::unit_t& user = *a.user->unit_ptr;
  double d;
  if (a.object) {
    if (attr == -2) attr = -1;
    d = object_stat(a.object, k, user);
  } else {
    d = stat_of(*a.user, *a.target, k);
  }
  const uint8_t ally = ally_flags(user);
  if ((ally & 0x01) && k == 2) {
    // The two sums are kept in single precision.
    float sa = 0.0f;
    float sb = 0.0f;
    a.source.any(61, [&](data::passive_record_t e) {
      sa += rate_a(e);
      sb += rate_b(e);
      return false;
    });
    // A negative stat uses 1 - sb so that a positive bonus still moves it upward: with sb = 0.5,
    // 10 becomes 15 and -10 becomes -5. The flat sum follows, unscaled.
    if (sb != 0.0f) d *= d >= 0.0 ? 1.0 + double(sb) : 1.0 - double(sb);
    if (sa != 0.0f) d += double(sa);
  }
  if ((row_param_byte(a.row, 2) & 0x04) && (ally & 0x01) && user.is_player()) {
    const double mp = unit::player_mp_raw();
    // The MP works as a factor and is held at 1 or more, so an empty pool does not wipe out the
    // amount.
    d *= mp < 1.0 ? 1.0 : mp;
  }
  return d;
}

// A critical by the engine with p; the engine steps first for rule 4 only.
bool critical_test(const amount_args_t& a) {
  const data::skill_record_t row = a.row;
  const uint8_t p1 = row_param_byte(row, 1);
  participant_t& t = *a.target;
  unit::unit_t& tu = *t.unit_ptr;
  // These cases end before any draw, leaving the critical engine where it was.
  if ((p1 & 0x08) || (foe_flags(tu) & 0x06) || (ally_flags(tu) & 0x04) || a.object) return false;
  const int32_t family = family_of(tu.race);
  if ((p1 & 0x01) && family != 0 && family == row.int_param(1)) return true;
  const int32_t s = row_percent(row, 40), av = row_percent(row, 41), c = row_percent(row, 42);
  if (c != 0) {
    // Below a total of 100 the percentage is used as it stands: 40, 10 and 30 give 0.30. From 100
    // on it is weighed against s + c only: 60, 10 and 40 give 40 / 100 = 0.40.
    const double p = s + av + c < 100 ? c / 100.0 : c / std::max<double>(s + c, kTiny);
    return dungeon_chance(p, kCriticalEngine);
  }
  if (p1 & 0x80) return dungeon_chance(config_double(kCriticalConfig, 0.0), kCriticalEngine);
  // The passive-based criticals below are reserved for rows of the user's own class; the row's own
  // percentages and flags above are not.
  if (!own_class(row, *a.user->unit_ptr)) return false;
  if (family != 0 && a.source.has(71) &&
      a.source.any(71, [&](data::passive_record_t e) { return key(e) == family; }))
    return true;
  if (!a.source.has(20) || tu.has_passive(80)) return false;
  if (!normal_attack_row(row)) dungeon_step(kCriticalEngine);
  const int32_t rank = rank_of(tu);
  const float scale = a.scaled ? config_float(kCriticalScaleConfig, 1.0f) : 1.0f;
  // Each entry with a positive rate draws separately until one succeeds, so two entries of 0.1
  // give 0.19 together, not 0.2. Zero rates make no draw.
  return a.source.any(20, [&](data::passive_record_t e) {
    double v = rate(e, rank);
    if (a.scaled) v *= scale;
    return v > 0.0 && dungeon_chance(v, kCriticalEngine);
  });
}

// The player's equipped weapon that knows the family gives its line to T.
void note_family_weapon(unit::unit_t& user, unit::unit_t& target, participant_t& t, int32_t family) {
  // Only the first worn item of type 7 belonging to the user is looked at, even when it does not
  // know the family. Each of its matching entries adds a line.
  if (!user.is_player()) return;
  const int32_t owner = user.race_id();
  const data::inventory_t& bag = data::bag();
  for (const data::item_t& item : bag.items) {
    if (!item.unit || item.unit.type() != 7 || !item.is_worn() || item.owner() != owner) continue;
    const data::passive_set_ptr set = data::item_passives(item, owner, true);
    data::passives_any(info::passive{67}, *set, [&](data::passive_record_t e) {
      if (key(e) != family) return false;
      message_t message(kPassiveKillMessage, 0);
      message.replace_name(item.id);
      unit::coloured_name(message, target);
      t.log_lines.emplace_back(to_string_t(message.str()).c_str());
      return false;
    });
    return;
  }
}

// The largest double below `limit`.
double just_below(double limit) { return std::nextafter(limit, 0.0); }

}  // namespace

// A foreign row without a chance stops before touching the engine, while an own-class row goes on
// even at p = 0. Changing this would shift later draws of the same engine.
bool strong_hit_test(double p, bool own_class_row, bool quiet) {
  if (!own_class_row && !(p > 0.0)) return false;
  if (!quiet) dungeon_step(kStrongEngine);
  return dungeon_chance(p, kStrongEngine);
}

// The user, the target and both their units must be set. Work is done on a copy of the arguments,
// since an item's passives may be put into the source on the way.
amount_t compute_amount(const amount_args_t& args) {
  amount_args_t a = args;
  amount_t out;
  participant_t& u = *a.user;
  participant_t& t = *a.target;
  unit::unit_t& uu = *u.unit_ptr;
  unit::unit_t& tu = *t.unit_ptr;
  const data::skill_record_t row = a.row;
  const uint8_t p0 = row_param_byte(row, 0);
  const uint8_t p1 = row_param_byte(row, 1);
  const uint8_t p2 = row_param_byte(row, 2);
  const bool own = own_class(row, uu);
  const bool no_item_or_object = !a.item && !a.object;

  // 1. Attribute, fixed and sign.
  int32_t attr = row.effect_field();
  if (attr == -2) attr = uu.attribute();
  const bool fixed = (p0 & 0x80) || a.item;
  // 0 is an ordinary blow. -1 uses the bare stat as base, ignores the row's third real parameter
  // and may not kill; passive 37 turns it into 1, which lifts all three.
  const int32_t sign = (p0 & 0x40) ? (a.source.has(37) ? 1 : -1) : 0;

  // 2. Base amount.
  double amount;
  if ((p1 & 0x20) && a.item && a.first_item && a.first_item->unit) {
    const data::item_t& item = *a.first_item;
    data::unit_stats_t base{u.base[0] + u.bonus[0], u.base[1] + u.bonus[1], u.base[2] + u.bonus[2],
                            u.base[3] + u.bonus[3]};
    data::unit_stats_t stats{};
    double power = 0.0, passive_target = 0.0, level_target = 0.0;
    item.add_stats(power, stats, passive_target, level_target, base, nullptr);
    amount = (double(row.real_param(1)) + power) * double(row.real_param(0));
    attr = item.unit.attribute() == -2 ? -1 : item.unit.attribute();
    out.normal_attack = true;
    // Done before the critical test and the multipliers, because they read this source.
    a.source.use_item_passives(data::item_passives(item, uu.race_id(), false));
  } else {
    out.normal_attack = normal_attack_row(row);
    if (p1 & 0x08) {
      amount = kFloatMax;
    } else if (p0 & 0x10) {
      amount = row.real_param(1);
    } else {
      const double d = stat_base(a, attr);
      // With parameters 1.5 and 10, a stat of 40 gives 70; a negative sign keeps the 40.
      amount = sign < 0 ? d : double(row.real_param(0)) * d + double(row.real_param(1));
    }
  }

  // 3. Critical test, 4. strong hit or the defence term.
  bool critical = false;
  bool strong = false;
  // The critical is tested first and the strong hit only after it fails, so one blow is never
  // both. A hit value of 3 is how attack_t::run later recognises a strong hit.
  if (a.subject) {
    critical = critical_test(a);
    a.subject->critical = critical ? 1 : 0;
    if (!critical && a.rule && a.rule->strong_hit(t, out.normal_attack)) {
      strong = true;
      a.subject->hit = 3;
      amount += config_double(kStrongAddConfig, 0.0);
    }
  }
  // A strong hit or a fixed amount ignores this term; otherwise 70 against a stat of 40 leaves 50.
  if (!strong && !fixed) amount -= 0.5 * stat_of(t, u, 3);

  // 5.
  amount = std::max(amount, 1.0);

  // 6. The multiplier.
  double mult = 1.0;
  const int32_t family = target_family(tu);
  if (own && family != 0 && a.source.has(57))
    mult += sum_rates(a.source, 57, 1, [&](data::passive_record_t e) { return key(e) == family; });
  if ((p2 & 0x20) && row.int_param(1) != 0 && row.int_param(1) == family)
    mult += config_double(kFamilyBonusConfig, 0.0);
  if (no_item_or_object) {
    if (own && has_any_condition(uu)) mult += condition_bonus(a.source, 63, uu, t.rank);
    const int32_t row_id = row.id();
    mult += spread_of(a.source, 6, [&](data::passive_record_t e) {
      // An entry bound to another row is ignored; the any key fits every row.
      if (key2(e) != kAnyKey && key2(e) != row_id) return false;
      return (key(e) == 1 && (p0 & 0x01)) || (key(e) == 3 && (p0 & 0x02));
    });
  }
  const passive_source_t target_source(&tu);
  mult += spread_of(target_source, 7, [](data::passive_record_t) { return true; });
  if (strong) mult += config_double(kStrongMultConfig, 0.0);
  const double q = row.real_param(2);
  // A factor below 1 scales the bonuses too, while one of 1 or more adds to them. With mult 1.3, q
  // = 0.5 gives 0.65 and q = 2 gives 2.3.
  const double factor = sign < 0 ? mult : q < 1.0 ? q * mult : q - 1.0 + mult;
  amount = std::max(amount * factor, 1.0);

  // 7. Kind 31: the user's race among the entry's four ids.
  if (!a.object) {
    const int32_t race = uu.race_id();
    // For this kind min_count holds a fourth race id, not a count. An entry naming the race twice
    // still counts once.
    const double m2 = 1.0 + sum_rates(target_source, 31, 1, [&](data::passive_record_t e) {
                        return key(e) == race || key2(e) == race || key3(e) == race || min_count(e) == race;
                      });
    amount = std::max(amount * m2, 0.0);
  }

  // 8. Attribute resistance.
  if (attr >= 0 && attr <= 2 && !a.reflected) {
    double pos = 0.0, neg = 0.0, minus = 0.0;
    target_source.any(5, [&](data::passive_record_t e) {
      if (key(e) != attr && key(e) != kAnyKey) return false;
      const double v = rate(e, t.rank);
      if (key2(e) > 0) {
        pos += v;
      } else {
        neg += v;
        if (key2(e) < 0) minus += v;
      }
      return false;
    });
    // Entries with a negative key2 weaken the positive ones before being added to them: 0.5
    // positive and 0.2 negative give 0.2 + 0.8 * 0.5 = 0.6, so 0.4 of the amount is left. Entries
    // with key2 at 0 only add.
    if (pos != 0.0) neg += (1.0 - minus) * pos;
    double s = 0.0;
    if (no_item_or_object)
      a.source.any(4, [&](data::passive_record_t e) {
        if (key(e) == attr) s += rate(e, t.rank);
        return false;
      });
    amount *= s - neg + 1.0;
  }

  // 9. m3.
  double m3 = 1.0;
  if (no_item_or_object)
    m3 +=
        sum_rates(a.source, 8, 1, [&](data::passive_record_t e) { return key(e) != 1 || out.normal_attack; });
  m3 += sum_rates(target_source, 9, 1, [](data::passive_record_t) { return true; });
  if (has_any_condition(tu)) m3 += condition_bonus(target_source, 72, tu, t.rank);
  if (!a.object) {
    const auto* log = static_cast<const log_t*>(unit::decision_log_of(uu).get());
    // Both uses of kind 79 below depend on the user's tension, also the one reading the target's
    // passives.
    const int32_t tension = log ? log->tension : 0;
    if (tension > 0 && a.source.has(79))
      m3 += sum_rates(a.source, 79, 0, [](data::passive_record_t) { return true; });
    if (tension > 0 && tu.has_passive(79))
      m3 += sum_rates(target_source, 79, 1, [](data::passive_record_t) { return true; });
  }
  amount *= m3;

  // 10. Pair bonuses and the condition and half-damage factor.
  if (amount > 0.0) {
    // Bit 0x01 wins when both bits are set, here and for the target's kinds below.
    const int32_t user_kind = (p0 & 0x01) ? 96 : (p0 & 0x02) ? 97 : 0;
    const bool keyed = (row_flag_byte(row, 81) & 0x0C) == 0x0C;
    double pa = 0.0, pb = 0.0;
    if (user_kind &&
        last_pair(
            a.source, user_kind, [&](data::passive_record_t e) { return key(e) != 1 || keyed; }, pa, pb))
      amount = apply_pair(amount, pa, pb);
  }
  if (amount > 0.0) {
    const auto all = [](data::passive_record_t) { return true; };
    double pa = 0.0, pb = 0.0;
    if (has_grapple_partner(tu) && last_pair(target_source, 75, all, pa, pb))
      amount = apply_pair(amount, pa, pb);
    const int32_t target_kind = (p0 & 0x01) ? 88 : (p0 & 0x02) ? 89 : 0;
    if (target_kind && last_pair(target_source, target_kind, all, pa, pb))
      amount = apply_pair(amount, pa, pb);
  }
  if (amount > 0.0) {
    double f = 1.0;
    if (p2 & 0x02) {
      const data::condition_set_t* own_set = uu.own_passives();
      if (own_set)
        for (const auto& entry : *own_set)
          if (entry.second.condition && (field_at<uint8_t>(entry.second.condition, 43) & 0x10)) {
            // One matching condition is enough and further ones do not double again. Together with
            // the halving below the factor returns to 1.
            f = 2.0;
            break;
          }
    }
    if (p1 & 0x04) f *= 0.5;
    if (f != 1.0) amount *= f;
  }

  // 11. Difficulty.
  const data::difficulty_record_t difficulty = uu.owner ? uu.owner->difficulty : data::difficulty_record_t();
  if (difficulty) amount *= double(difficulty.factor(foe_flags(tu) != 0 ? 1 : 0));
  amount = std::max(amount, 1.0);
  if (attr >= 0 && attr <= 2) {
    // This sum is the factor itself, not a bonus on 1: 0.5 halves the amount, and 0 is taken as no
    // entry. It follows the floor of 1 and can go below it.
    const double s =
        sum_rates(target_source, 44, 0, [&](data::passive_record_t e) { return key(e) == attr; });
    if (s != 0.0) amount *= s;
  }

  // 12. Whole number; a magnitude of 2^31 or more saturates.
  amount = act::to_int32(amount);
  // Set before step 13, so a critical still replaces this 1.
  if (p1 & 0x40) amount = 1.0;
  out.critical = critical;

  // 13. Critical or exact kill.
  if (critical) {
    // Rises to just under the next power of ten above the largest of the three: 350, 350 and 120
    // give a value just below 1000.
    const double top = std::max({a.target_hp, t.hp, amount});
    amount = just_below(std::pow(10.0, std::floor(std::log10(top)) + 1.0));
  } else if (p1 & 0x08) {
    // For 57.3 HP this is just below 58, enough to cover the fraction; the max guards against
    // falling short of the HP.
    amount = std::max(just_below(std::floor(t.hp + 1.0)), t.hp);
  }

  // 14. Survival.
  const bool keep_one = difficulty && (difficulty.flag_byte() & 0x04) && ally_flags(tu) != 0;
  // Comes after the critical so that it limits that too. With 30 HP and an amount of 45, the blow
  // becomes just under 29 and leaves a hair over 1.
  if ((sign < 0 || (p2 & 0x01) || keep_one) && a.target_hp - amount < 1.0)
    amount = a.target_hp - std::nextafter(1.0, 2.0);

  // 15.
  if (p0 & 0x20) {
    out.amount = 0.0;
    return out;
  }

  // 16. Kind 67: the target's family is out of reach.
  const int32_t own_family = family_of(tu.race);
  // Being last, this overrides even a critical and the exact kill.
  if (amount > 0.0 && own && own_family != 0 && a.source.has(67) &&
      a.source.any(67, [&](data::passive_record_t e) { return key(e) == own_family; })) {
    amount = 0.0;
    note_family_weapon(uu, tu, t, own_family);
  }
  out.amount = amount;
  return out;
}

}  // namespace plovik::battle::logic
