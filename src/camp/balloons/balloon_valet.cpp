// The balloon's valet page: name, level and cap, experience, stats, youriki,
// youkon and the skills still ahead, with the values a tried-out change (more
// levels, a youriki rank, a youkon distribution) would give, and its gauge.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "camp/viewers/figures.h"
#include "core/general/has_children.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/bt_image.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/level.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "widget/image_box.h"

namespace plovik::camp {

namespace {

using namespace balloon_layout;


constexpr const char* kGreen = "[3f7f3f]";
constexpr const char* kBlue = "[3f7fff]";
constexpr const char* kRed = "[ff3f3f]";
constexpr const char* kUnchanged = "";

// Stands in first_level of entries earned by rank instead of level; their end_level then holds the
// rank.
constexpr int32_t kByRank = data::master_entry_t::kByRank;
constexpr int32_t kGaugeFull = 1234;
constexpr int32_t kGaugeFill = 1232;
constexpr int32_t kGaugeFrame = 1231;
constexpr int32_t kGaugeTip = 1233;
constexpr float kGaugeX = 382;
constexpr float kGaugeY = 10;

// Blue for a rise, red for a fall, nothing when equal.
const char* change_colour(double before, double after) {
  // Both comparisons fail for equal values, which leaves the figure in its normal colour.
  return after > before ? kBlue : after < before ? kRed : kUnchanged;
}

string_t decimal(int32_t value) { return string_t(std::to_string(value)); }

string_t coloured_number(const char* colour, int32_t value) {
  return string_t(std::string(colour) + std::to_string(value));
}

string_t label(int32_t id) { return string_t(std::string(kGreen) + battle::text(0, id).to_std_string()); }

string_t coloured_text(const char* colour, const string_t& text) {
  return string_t(std::string(colour) + text.to_std_string());
}

// Takes the valet by id, not its record, so raw_valet writes tried youkon amounts into the stored
// record before it calls this.
data::unit_stats_t stats_at(int32_t id, data::unit_record_t unit, int32_t level, int32_t rank) {
  return balloon_viewer_t::valet_stats(id, unit, level, rank);
}

// Puts a valet record's youkon amounts back when it goes out of scope.
class youkon_restore_t {
 public:
  // Saves the amounts at construction, so the guard has to exist before the first trial write, and
  // the valet has to outlive it.
  explicit youkon_restore_t(data::valet_t& valet) : valet_(valet), saved_(valet.youkon) {}
  // Runs on early returns and exceptions too, so trial amounts do not stay in the record.
  ~youkon_restore_t() { valet_.youkon = saved_; }
  youkon_restore_t(const youkon_restore_t&) = delete;
  youkon_restore_t& operator=(const youkon_restore_t&) = delete;

 private:
  data::valet_t& valet_;
  std::array<int32_t, 4> saved_;
};

// The valet's record for a change that is undone before anyone saves: the
// section is not marked changed.
data::valet_t* scratch_valet(int32_t id) {
  // The result is dropped: the call is made for its effect on the section before the raw map is
  // searched. The pointer returned below points into that map.
  data::valet_section().get();
  auto& map = data::valet_section().raw();
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

bool holds(const data::master_list_t& list, int32_t skill) {
  return std::any_of(list.begin(), list.end(),
                     [&](const data::master_grant_t& g) { return g.entry.skill() == skill; });
}

// Rank entries below 10 have a row of their own on the page, fixed by the rank. learned_skills
// therefore keeps them even when the skill is already known.
bool fixed_place(data::master_entry_t entry) {
  return entry.first_level() == kByRank && entry.end_level() < 10;
}

// Every entry of the valet's master record reachable up to its level cap and
// rank limit, in record order.
std::vector<data::master_entry_t> reachable_entries(int32_t id, int32_t cap, int32_t rank_limit) {
  std::vector<data::master_entry_t> out;
  const data::master_record_t master = data::find_master_record(id);
  if (!master) return out;
  for (int n = 0; n < data::master_record_t::kEntries; ++n) {
    const data::master_entry_t entry = master.entry(n);
    // An empty slot is skipped and does not end the list.
    if (entry.skill() == 0) continue;
    const bool by_rank = entry.first_level() == kByRank;
    // A rank entry is measured by its end_level against the rank limit, others by first_level
    // against the level cap. With cap 30 and limit 3, a first level of 31 is dropped and a rank of
    // 3 is kept.
    if (by_rank ? entry.end_level() <= rank_limit : entry.first_level() <= cap) out.push_back(entry);
  }
  return out;
}

// What the skill's passives add, as "(a, b)" from the valet's own passive
// records; empty when nothing.
std::string skill_detail(int32_t id, const std::vector<data::master_entry_t>& all) {
  const auto in_all = [&](int32_t skill) {
    return std::any_of(all.begin(), all.end(), [&](data::master_entry_t e) { return e.skill() == skill; });
  };
  const auto all_entry = [&](int32_t skill) {
    for (data::master_entry_t e : all)
      if (e.skill() == skill) return e;
    // An empty entry stands for "not found"; the caller tests for it.
    return data::master_entry_t();
  };
  std::vector<int32_t> keys;
  std::vector<std::string> names;
  std::vector<std::string> at_names;
  std::set<int32_t> seen;
  for (data::passive_record_t row : data::passive_rows(id)) {
    const int32_t target = row.required_skill();
    const bool other = (row.flags() & 0x04) != 0;
    if (target != 0) {
      // A row that needs a skill is filtered in one of two ways. With flag 0x04 it is dropped if
      // that skill is within reach. Without it, the skill has to be within reach, start at level 1
      // or lower and have no fixed place. Rows that need no skill pass.
      if (other) {
        if (in_all(target)) continue;
      } else {
        const data::master_entry_t entry = all_entry(target);
        if (!entry || entry.first_level() > 1 || fixed_place(entry)) continue;
      }
    }
    // Kinds 2 and 19 add their part for each row that passed. Other kinds add the name of the
    // needed skill, once per skill, and nothing when they need none.
    if (row.kind() == 2) {
      keys.push_back(row.target());
    } else if (row.kind() == 19) {
      names.push_back(battle::text(0, 353).to_std_string());
    } else if (target != 0 && !seen.contains(target)) {
      const std::string name = battle::text_item(1, target, 3).to_std_string();
      // A leading '@' is a sorting mark: it is cut off and the name goes behind the plain ones.
      if (!name.empty() && name[0] == '@')
        at_names.push_back(name.substr(1));
      else
        names.push_back(name);
    }
    // Flagged rows enter 0, which the test above does not look up, so their skill does not count
    // as seen. Repeats that result are removed by tidy.
    seen.insert(other ? 0 : target);
  }
  // unique removes neighbours only, so the list has to be sorted first. This also fixes the order
  // within each group.
  const auto tidy = [](auto& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  };
  tidy(keys);
  tidy(names);
  tidy(at_names);
  // Without this a skill with nothing to add would show an empty pair of brackets.
  if (keys.empty() && names.empty() && at_names.empty()) return {};
  const std::string separator = battle::text_item(0, 29, 1).to_std_string();
  std::string out = "(";
  bool first = true;
  const auto add = [&](const std::string& part) {
    if (!first) out += separator;
    out += part;
    first = false;
  };
  for (int32_t key : keys) add(battle::text(1, key).to_std_string());
  for (const std::string& name : names) add(name);
  for (const std::string& name : at_names) add(name);
  return out + ")";
}

// Cuts a picture's source to `width` pixels from its left edge.
void cut_source(widget::detail::image_quad_t& quad, float width) {
  // The full width is read before the right edge moves, since the texture edge is scaled by it:
  // 100 wide with u from 0.2 to 0.6, cut to 25, ends at 0.3. A width of 0 skips the division.
  const float whole = quad.local.right - quad.local.left;
  if (whole > 0) quad.uv[2] = quad.uv[0] + (quad.uv[2] - quad.uv[0]) * width / whole;
  quad.local.right = quad.local.left + width;
}

}  // namespace

std::array<double, 4> balloon_viewer_t::valet_stats(int32_t id, data::unit_record_t unit, int32_t level,
                                                    int32_t rank) {
  // The base values depend on level and unit alone; the passives are then applied with the skills
  // granted at that level and rank. Passing tried values therefore gives a preview without
  // changing the valet's level or rank.
  const data::unit_stats_t base = data::unit_stats_at_level(level, false, false, false, unit);
  data::unit_stats_t stats = data::apply_unit_passives(base, unit, data::master_levels(id, level, rank));
  // The first stat does not fall below 1, whatever the passives take away.
  stats[0] = std::max(stats[0], 1.0);
  return stats;
}

// Compares the skills granted now with those at the tried level and rank, over the entries within
// reach. Known skills are left out unless they have a fixed place, newly gained ones carry the
// prefix, and those still out of reach show text 143 in place of a name.
std::vector<balloon_viewer_t::learned_skill_t> balloon_viewer_t::learned_skills(const data::valet_t& valet,
                                                                                int32_t level, int32_t rank,
                                                                                const string_t& prefix) {
  const int32_t id = valet.unit_id;
  const int32_t own_rank = data::get_valet_youriki_rank(id);
  const data::master_list_t now = data::master_levels(id, valet.level, own_rank);
  const data::master_list_t then = data::master_levels(id, level, rank);
  // Uses the valet's own cap and rank limit, not the tried level, so the list covers the same
  // entries in each preview.
  const std::vector<data::master_entry_t> all =
      reachable_entries(id, data::valet_level_cap_value(valet), data::get_valet_youriki_rank_limit(id));

  std::vector<learned_skill_t> out;
  for (data::master_entry_t entry : all) {
    const int32_t skill = entry.skill();
    const bool known = holds(now, skill);
    if (known && !fixed_place(entry)) continue;
    if (!holds(then, skill)) {
      // The leading 0 marks an entry still closed, the 1 further down one whose name is shown.
      out.push_back({0, entry, battle::text(0, 143)});
      continue;
    }
    std::string text = battle::text(1, skill).to_std_string();
    const data::skill_record_t record = data::find_skill_record(skill);
    // The bracketed detail is added only for skills whose record sets this bit.
    if (record && (record.flags(4) & 0x80)) text += skill_detail(id, all);
    // The prefix goes in front last, so a colour given as prefix covers the detail too.
    if (!known) text = prefix.to_std_string() + text;
    out.push_back({1, entry, string_t(text)});
  }
  return out;
}

// 400 fills the bar, and the result is scaled by 1.25 and rounded. For a width of 80, 200 gives 40
// and then 50; 400 and above give 100, negative values 0.
int32_t balloon_viewer_t::turn_part_t::fill_width(float width, int32_t second) {
  const double fill =
      std::clamp(static_cast<double>(width) * second / 400.0, 0.0, static_cast<double>(width));
  return static_cast<int32_t>(std::lround(fill * 125.0 / 100.0));
}

void balloon_viewer_t::turn_part_t::compose(draw::has_children_t& group, widgets_t& widgets,
                                            balloon_viewer_t& /*viewer*/) {
  const data::image_entry_t full = data::find_image_entry(kGaugeFull);
  const data::image_entry_t fill = data::find_image_entry(kGaugeFill);
  // Both pictures are needed for the width; if either is missing, no part of the gauge is drawn.
  if (!full || !fill) return;
  const float width = std::min(full.right() - full.left(), fill.right() - fill.left());
  const int32_t e = fill_width(width, second);
  const D3DXVECTOR2 at(kGaugeX, kGaugeY);
  // Puts the widget into the group and keeps what the group returns in the widget list.
  const auto add = [&](auto widget) {
    widgets.push_back(group.add(widget));
    return widget;
  };
  auto bar = std::make_shared<widget::image_box_t>(kGaugeFill, at, 1.0, 1.0f);
  cut_source(*bar, static_cast<float>(e));
  add(bar);
  add(std::make_shared<widget::image_box_t>(kGaugeFrame, at, 1.0, 1.0f));
  // The tip moves with the end of the fill: a fill of 50 puts it at x 432.
  add(std::make_shared<widget::image_box_t>(kGaugeTip, D3DXVECTOR2(kGaugeX + e, kGaugeY), 1.0, 1.0f));
  auto gauge = std::make_shared<widget::image_gauge_t>(kGaugeFull, widget::kRight, at, 1.0f, 1.0);
  cut_source(*gauge, static_cast<float>(e));
  gauge->round = 0;
  gauge->set_value(second);
  gauge->set_range({0, static_cast<double>(first)});
  add(gauge);
}

// The four overloads differ only in the trial they pass on; this one tries nothing and shows the
// valet as it is.
std::shared_ptr<void> balloon_viewer_t::valet(gameid::RACE_ID id) {
  return raw_valet(id, 0, false, youkon_t{}, youriki_t{});
}

// The flag stays set even for 0 levels, so the page shows the bare level, without cap and
// experience.
std::shared_ptr<void> balloon_viewer_t::valet(gameid::RACE_ID id, int32_t levels) {
  return raw_valet(id, levels, true, youkon_t{}, youriki_t{});
}

std::shared_ptr<void> balloon_viewer_t::valet(gameid::RACE_ID id, rank_increase_t rank) {
  return raw_valet(id, 0, false, youkon_t{}, youriki_t{rank.value, 0, true});
}

// The distribution is read as four amounts, of which the page totals the last three. Index and
// amount name the latest step within it, and replace sets the valet's own amounts aside.
std::shared_ptr<void> balloon_viewer_t::valet(gameid::RACE_ID id, const int32_t* distribution, int32_t index,
                                              int32_t amount, bool replace) {
  return raw_valet(id, 0, false, youkon_t{distribution, index, amount, replace}, youriki_t{});
}

// Draws the page with its tried values next to the current ones and returns page and figure in one
// handle, so both are released together. The system has to exist, as it is used unchecked.
std::shared_ptr<void> balloon_viewer_t::raw_valet(gameid::RACE_ID id, int32_t number, bool flag,
                                                  youkon_t youkon, youriki_t youriki) {
  using handles_t = std::pair<std::shared_ptr<void>, std::shared_ptr<void>>;
  std::shared_ptr<void> figure = show_figure(*system, id);
  data::valet_t* record = id != 0 ? scratch_valet(static_cast<int32_t>(id)) : nullptr;
  // The figure is already up by now, so an id without a record still shows it, with no page beside
  // it.
  if (!record) return std::make_shared<handles_t>(nullptr, std::move(figure));
  data::valet_t& valet = *record;
  // Has to stay ahead of the writes to valet.youkon below, which rely on it to be undone.
  const youkon_restore_t restore(valet);
  const int32_t vid = static_cast<int32_t>(id);

  page_t page = begin_page();
  const data::unit_record_t unit = data::find_unit_record(vid);
  // While io is not ready, text 31 stands in for the stats and the preview is off.
  const bool stats_shown = system->io ? system->io->is_ready() : true;

  page.add_text(1, kLeft, battle::text(1, vid), false, false, 0.0);
  page.add_text(18, kLeft, battle::text_item(1, vid, 1), false, false, 2.0);

  // Youkon: the total with what the distribution adds.
  const int32_t* dist = youkon.distribution;
  // Slot 0 is left out of the total, though it does go into the stats below.
  const int32_t tried = dist ? dist[1] + dist[2] + dist[3] : 0;
  // Own amounts of 3, 2 and 1 with 1 tried give 7, or 1 with replace. This is read before the
  // record's amounts are cleared further down.
  int32_t total = youkon.replace ? 0 : valet.youkon[1] + valet.youkon[2] + valet.youkon[3];
  if (dist && tried != 0) total += tried;
  const char* youkon_colour = kUnchanged;
  // With a distribution the latest step sets the colour, and a step of 0 falls back on the tried
  // sum.
  if (!youkon.replace) {
    if (dist)
      youkon_colour = youkon.amount > 0 || (youkon.amount == 0 && tried > 0) ? kBlue : kRed;
    else
      youkon_colour = youkon.amount > 0 ? kBlue : youkon.amount < 0 ? kRed : kUnchanged;
  }
  const int32_t youkon_max = battle::config_int(163, 50);

  // Youriki: rank, limit and value.
  const int32_t own_rank = data::get_valet_youriki_rank(vid);
  const int32_t rank = own_rank + (youriki.preview ? youriki.rank_increase : 0);
  const int32_t ranks = battle::config_int(172, 0);
  // The limit belongs to the rank after the present one, held at the last rank, and ignores a
  // tried rank. With own rank 2, 5 ranks and a setting of 10, k is 3 and the limit 16. With no
  // ranks configured it is 0.
  const int32_t k = std::min(own_rank + 1, ranks);
  const int32_t limit = k >= 1 && k <= ranks ? battle::config_int(171, 0) + 2 * k : 0;
  int32_t youriki_value = data::get_valet_youriki(vid);
  const char* youriki_colour = kUnchanged;
  if (youriki.preview) {
    // A positive delta is a cost, hence the subtraction and the red.
    youriki_value -= youriki.delta;
    youriki_colour = youriki.delta >= 1 ? kRed : youriki.delta < 0 ? kBlue : kUnchanged;
  }

  // Level block.
  const int32_t level = valet.level;
  const int32_t shown_level = level + (flag ? number : 0);
  page.add_text(5, kLeft, label(241), false, false, 2.0);
  page.add_text(5, kRight, decimal(level), false, false, 11.0);
  if (flag) {
    if (shown_level != level) {
      const char* colour = change_colour(level, shown_level);
      page.add_text(9, kLeft, coloured_text(colour, battle::text(0, 20)), false, false, 6.0);
      page.add_text(9, kRight, coloured_number(colour, shown_level), false, false, 11.0);
    }
  } else if (unit) {
    const int32_t present = data::valet_level_cap_value(valet);
    // The cap follows the tried rank but is not shown below the level already reached. It turns
    // blue when the rank raises it.
    const int32_t cap = std::max(level, data::get_valet_max_level(vid, level, rank));
    page.add_text(5, kRight, "/", false, false, 12.3);
    page.add_text(5, kRight, coloured_number(change_colour(present, cap), cap), false, false, 15.0);
    page.add_text(9, kLeft, label(244), false, false, 2.0);
    page.add_text(13, kRight, decimal(data::get_remain_exp(vid)), false, false, 15.0);
  }

  // Stats and their preview.
  if (unit) {
    // Cleared before the first stats, so that with replace the comparison starts from a valet
    // without youkon.
    if (youkon.replace) valet.youkon = {};
    const data::unit_stats_t stats = stats_at(vid, unit, level, own_rank);
    // A distribution counts as a preview even when its amounts are all 0.
    const bool preview = stats_shown && (shown_level != level || dist || rank != own_rank);
    data::unit_stats_t after = stats;
    std::array<const char*, 4> colours{kUnchanged, kUnchanged, kUnchanged, kUnchanged};
    if (preview) {
      if (dist && tried + dist[0] != 0)
        for (int i = 0; i < 4; ++i) valet.youkon[i] += dist[i];
      after = stats_at(vid, unit, shown_level, rank);
      // Takes the latest step back out and compares, so the colours show what that step does and
      // not the whole trial. With 3 tried in slot 1 and an amount of 1, the stats at 3 are held
      // against those at 2. The stats in after have to be computed before the subtraction.
      if (dist && tried + dist[0] != 0 && youkon.index >= 1 && youkon.index <= 3) {
        valet.youkon[youkon.index] -= youkon.amount;
        const data::unit_stats_t without = stats_at(vid, unit, shown_level, rank);
        // Compared without fractions, as they are shown: a change from 10.2 to 10.8 prints the
        // same number and gets no colour.
        for (int i = 0; i < 4; ++i) colours[i] = change_colour(std::trunc(without[i]), std::trunc(after[i]));
      } else {
        for (int i = 0; i < 4; ++i) colours[i] = change_colour(std::trunc(stats[i]), std::trunc(after[i]));
      }
    }
    for (int i = 0; i < 4; ++i) {
      const int32_t row = 1 + 4 * i;
      page.add_text(row, kLeft, label(245 + i), false, false, 18.0);
      page.add_text(row, kRight, stats_shown ? decimal(static_cast<int32_t>(stats[i])) : battle::text(0, 31),
                    false, false, 29.0);
      if (!preview) continue;
      page.add_text(row, kLeft, coloured_text(colours[i], battle::text(0, 20)), false, false, 29.5);
      page.add_text(row, kRight, coloured_number(colours[i], static_cast<int32_t>(after[i])), false, false,
                    36.0);
    }
  }

  // Skills ahead.
  int32_t running = 0;
  // The blue prefix marks the skills the trial would add.
  for (const learned_skill_t& entry : learned_skills(valet, shown_level, rank, kBlue)) {
    const int32_t place = entry.skill.end_level();
    // The rank fixes the row: rank 1 stands on row 5, rank 2 on row 9. These entries do not use up
    // a running number.
    if (entry.skill.first_level() == kByRank && place != 0 && place < 10) {
      page.add_text(4 * place + 1, kLeft, entry.text, false, false, 71.0);
      continue;
    }
    const int32_t n = running++;
    // The rest fill columns of three: numbers 0 to 2 stand on rows 5, 9 and 13 at indent 37,
    // numbers 3 to 5 one step lower on 9, 13 and 17 at indent 54.
    const int32_t row = 5 + 4 * (n % 3) + (n >= 3 ? 4 : 0);
    page.add_text(row, kLeft, entry.text, false, false, 37.0 + 17.0 * (n / 3));
  }

  // Youriki and youkon.
  page.add_text(1, kLeft, label(219), false, false, 57.0);
  // The empty brackets end the colour, so the slash and the limit after it stay plain.
  page.add_text(1, kRight, string_t(std::string(youriki_colour) + std::to_string(youriki_value) + "[] /"),
                false, false, 66.9);
  page.add_text(1, kRight, decimal(limit), false, false, 71.0);
  page.add_text(1, kLeft, battle::text(0, 205), false, false, 75.0);
  page.add_text(1, kLeft, label(204), false, false, 77.0);
  char buffer[64];
  // The colour mark and two full-length integers fit the buffer with room to spare.
  std::snprintf(buffer, sizeof buffer, "%s%d[] / %2d", youkon_colour, total, youkon_max);
  page.add_text(1, kRight, buffer, false, false, 89.0);

  // Gauge.
  if (system->io) {
    point_pair_t pair;
    system->io->unit_level_pair(pair, vid);
    // A maximum below 1 leaves the gauge out. The part has to be added before the page's handle is
    // moved away below.
    if (pair.maximum >= 1) page.parts->push_back(std::make_shared<turn_part_t>(pair.current, pair.maximum));
  }
  return std::make_shared<handles_t>(std::move(page.handle), std::move(figure));
}

}  // namespace plovik::camp
