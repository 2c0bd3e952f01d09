// The populate fixture with a recording screen whose waits on nodes really
// wait, traps with a code of their own, and a fresh dungeon record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/dungeon.h"
#include "populate_fixture.h"
#include "support/battle_screen_double.h"

namespace floor_objects_fixture {

using namespace populate_fixture;
using test_support::battle_screen_double_t;

// Traps of kind 3 whose record code (+32) is 77; the second shows (+71 bit 0x01).
constexpr int32_t kCodedTrap = 0x01000381;
constexpr int32_t kCodedVisibleTrap = 0x01000382;
constexpr int32_t kRecordCode = 77;

// wait_watch completes once the node it watches has finished or is gone.
class watching_screen_t : public battle_screen_double_t {
 public:
  command_t wait_watch(std::weak_ptr<void> watched) override {
    battle_screen_double_t::wait_watch(watched);  // keeps the record
    auto node = std::make_shared<watch_node_t>();
    node->watched = std::static_pointer_cast<plovik::driver::node_t>(watched.lock());
    node->record = records.size() - 1;
    node->screen = this;
    return node;
  }

 private:
  struct watch_node_t : plovik::driver::node_t, plovik::driver::has_on_drive_t {
    void on_drive() override {
      if (is_finished()) return;
      const auto node = watched.lock();
      if (node && !node->is_finished()) return;
      screen->records[record].finished = true;
      end();
    }
    std::weak_ptr<plovik::driver::node_t> watched;
    size_t record = 0;
    watching_screen_t* screen = nullptr;
  };
};

class FloorObjectsTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    for (const record_t& row : place_rows()) units.push_back(row);
    units.push_back(place_row(kCodedTrap, 3).set(data::unit_layout::consumable_word, uint32_t{kRecordCode}));
    units.push_back(place_row(kCodedVisibleTrap, 3, 1, 0, 0x01)
                        .set(data::unit_layout::consumable_word, uint32_t{kRecordCode}));
    file("btUnit", fld0(units));
    mount();
    data::reset_all_tables();
    screen_ = new watching_screen_t();
    mode_->screen.reset(screen_);
    data::set_dungeon(std::make_unique<data::dungeon_t>());
  }

  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& r : screen_->records) n += r.name == name;
    return n;
  }
  const battle_screen_double_t::record_t* find(const std::string& name) const { return screen_->find(name); }

  watching_screen_t* screen_ = nullptr;
};

}  // namespace floor_objects_fixture
