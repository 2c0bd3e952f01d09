// The level, curse and appraisal tests' fixture: the resolution's room with a
// valet race, an object race and two pieces of equipment, the kinds' battle
// texts, a unit whose level moves and whose maximum HP grows with it, the
// bag filled from short entries, and a kind called directly on one target.
#pragma once

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/level_curse/level_curse_kinds.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/unit/unit_init.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/tables.h"
#include "support/bag_lines.h"

namespace level_curse_fixture {

using namespace resolve_fixture;
namespace unit = plovik::battle::unit;

constexpr int32_t kValetRace = 0x01000710;
constexpr int32_t kObjectRace = 0x01000711;
constexpr int32_t kBlade = 0x07000020;
constexpr int32_t kMail = 0x07000021;
constexpr int32_t kRing = 0x07000022;
constexpr int32_t kSealGuard = 0x24000201;  // passive 107
constexpr float kWholeForm = std::numeric_limits<float>::quiet_NaN();

// A unit whose level moves between 1 and its cap and whose base maximum HP
// runs linearly with the level.
class growing_unit_t : public test_unit_t {
 public:
  using test_unit_t::test_unit_t;
  int32_t level_cap() override { return cap; }
  unit::level_result_t set_level(int32_t level) override {
    const int32_t before = level_value;
    level_value = std::clamp(level, 1, cap);
    return {level_value > before ? 1 : level_value < before ? -1 : 0, 0, 0};
  }
  double base_max_hp() override { return hp_at_one + growth * (level_value - 1); }
  double max_hp() override { return base_max_hp(); }

  int32_t cap = 99;
  double hp_at_one = 100.0;
  double growth = 0.0;
};

using entry_t = test_support::bag_entry_t;

struct line_t {
  int timing;
  std::string text;
  bool operator==(const line_t&) const = default;
};

class LevelCurseTest : public ResolveTest {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    record_t object = battle_fixture::race_row(kObjectRace, 1);
    object.set(data::unit_layout::flags, uint8_t{0x02}, 2);  // byte 70 bit 1: an object kind
    world(table_rows(),
          {battle_fixture::race_row(kValetRace, 1), object, battle_fixture::race_row(kBlade, 1, 7),
           battle_fixture::race_row(kMail, 1, 8), battle_fixture::race_row(kRing, 1, 9)},
          {battle_fixture::passive_row(kSealGuard, 107)});
    test_support::set_battle_texts({{1,
                                     {{kPlayerRace, {"Hero"}},
                                      {kValetRace, {"Pip"}},
                                      {kObjectRace, {"Urn"}},
                                      {kBlade, {"Blade"}},
                                      {kMail, {"Mail"}},
                                      {kRing, {"Ring"}}}},
                                    {2,
                                     {{3, {"<unit> rose"}},
                                      {4, {"<unit> fell"}},
                                      {105, {"<unit> sealed"}},
                                      {106, {"<item> unsealed"}},
                                      {107, {"<unit> unsealed"}},
                                      {131, {"<item> known"}},
                                      {187, {"nothing sealed"}},
                                      {188, {"<item> holds"}},
                                      {189, {"nothing unknown"}},
                                      {190, {"appraisal failed"}}}}});
    data::bag_for_write().reset(20);
  }

  // The skill rows of the table, for whole uses.
  virtual std::vector<skill_row_t> table_rows() const { return {}; }

  std::shared_ptr<growing_unit_t> put_growing(uint8_t ally, uint8_t foe, int32_t level, int32_t race = 0) {
    const unit::unit_init_t init = unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race ? race : kPlayerRace), 0, 0, 0,
        battle_fixture::type_of_sides(ally, foe), {1u, 2u, 3u, 4u});
    auto made = std::make_shared<growing_unit_t>(init);
    made->move_to(4, 4);
    made->level_value = level;
    mode_->units[made->id()] = made;
    return made;
  }

  static void fill_bag(const std::vector<entry_t>& entries) { test_support::fill_bag(entries); }
  static std::vector<uint8_t> bag_flags(uint8_t mask) {
    std::vector<uint8_t> out;
    for (const data::item_t& item : data::bag()) out.push_back(item.flags & mask);
    return out;
  }

  // A new use of `row` by `user` (the player when null) aimed at `target`.
  void begin(const skill_row_t& row, const std::shared_ptr<test_unit_t>& target,
             std::shared_ptr<test_unit_t> user = nullptr) {
    if (!user) user = player_;
    const data::skill_record_t view = skill(row);
    act_ = std::make_shared<battle::act::action_t>(battle::act::user_t(*user, false, false), nullptr, true,
                                                   view, data::skill_record_t{});
    user_ = std::make_unique<logic::participant_t>(user);
    target_ = std::make_unique<logic::participant_t>(target);
    use_ = std::make_unique<logic::use_t>(view, std::weak_ptr<battle::unit::unit_t>{}, 0);
    kind_ = logic::make_level_curse_kind(act_.get(), user_.get(), use_.get(), view, {});
    ASSERT_NE(kind_, nullptr);
  }
  bool is_hit() { return dynamic_cast<logic::has_is_hit_t&>(*kind_).is_hit(*target_); }
  // The hit test as the resolution runs it, then the kind on the target.
  bool apply() {
    battle::act::subject_t& subject = logic::subject_of(*act_, *target_->unit_ptr);
    subject.hit = is_hit() ? 2 : 0;
    return kind_->apply(subject, *target_);
  }

  std::vector<line_t> lines() const {
    std::vector<line_t> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<battle::act::show_log_t<0>*>(sub.get()))
        out.push_back({line->timing, line->text.c_str()});
    return out;
  }
  // The texts without the colour tags and icon codes.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const line_t& line : lines()) out.push_back(test_support::without_tags(line.text));
    return out;
  }

  std::shared_ptr<battle::act::action_t> act_;
  std::unique_ptr<logic::participant_t> user_;
  std::unique_ptr<logic::participant_t> target_;
  std::unique_ptr<logic::use_t> use_;
  logic::kind_ptr kind_;
};

}  // namespace level_curse_fixture
