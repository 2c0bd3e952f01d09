// The skill, devil-skill and repositioning-skill lists of the active player:
// each a provider and a row type for the item-like list menu.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camp/menus/itemlike_menu.h"
#include "data/records.h"

namespace plovik::camp {

// Commands of the command menu, also the titles of the lists they open.
enum : int32_t { kSkillCommand = 50, kDevilCommand = 51, kReposCommand = 78 };
// The key of every skill of the basic-action group, whichever the player has.
constexpr int32_t kBasicActionKey = 0x10000001;
// The skill record's flag bytes: +80 bit 0x80 basic action, +78 bit 0x20
// repositioning.
constexpr uint8_t kBasicActionBit = 0x80;
constexpr uint8_t kRepositionBit = 0x20;

bool is_basic_action(data::skill_record_t record);
bool is_repositioning(data::skill_record_t record);

// The camp's input state as the framework handed it to a row: the rows
// pass it on to operations that take it for their own.
inputter::state_t& row_input(const inputter::state_t& input);

// What the three skill rows share: the name, the id key, the previews.
class skill_row_t : public itemlike_data_t {
 public:
  skill_row_t(system_t* system, int32_t skill_id);

  shortcut_key_t key() const override { return {skill_id, 0}; }
  string_t label() const override;
  string_t count_text() const override { return {}; }
  bool shortcut_allowed() const override { return true; }
  void show_details(handles_t&, int32_t) const override {}

  system_t* system;
  int32_t skill_id;
  data::skill_record_t record;

 protected:
  // The balloon's skill page and the range preview of `previewed` (none
  // without a record).
  void show_skill(handles_t& handles, data::skill_record_t previewed) const;
};

// The provider part the three lists share.
class skill_plugin_t : public itemlike_plugin_t {
 public:
  skill_plugin_t(system_t* system, int32_t initial) : itemlike_plugin_t(system), initial(initial) {}
  int32_t initial_row() override;
  bool assign_shortcuts() override { return true; }

  int32_t initial;
};

struct skill_menu_t {
  class data_t : public skill_row_t {
   public:
    data_t(system_t* system, int32_t skill_id);
    shortcut_key_t key() const override;
    string_t count_text() const override;
    bool enabled() const override;
    void on_cursor(handles_t& handles) const override { show_skill(handles, record); }
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // "Difficulty" names a record that makes every cost 0.
    bool free_cost;
  };

  class plugin_t : public skill_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t initial = -1) : skill_plugin_t(system, initial) {}
    string_t title() override;
    string_t caption() override;
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
    bool rebuild_on_switch() override { return true; }
  };
};

struct devil_menu_t {
  class data_t : public skill_row_t {
   public:
    data_t(system_t* system, int32_t skill_id, bool usable) : skill_row_t(system, skill_id), usable(usable) {}
    string_t count_text() const override;
    bool enabled() const override;
    void on_cursor(handles_t& handles) const override { show_skill(handles, record); }
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    bool usable;
  };

  class plugin_t : public skill_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t initial = -1) : skill_plugin_t(system, initial) {}
    string_t title() override;
    string_t caption() override;
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
    bool rebuild_on_switch() override { return true; }
  };
};

struct repos_menu_t {
  class data_t : public skill_row_t {
   public:
    using skill_row_t::skill_row_t;
    bool enabled() const override;
    void on_cursor(handles_t& handles) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  class plugin_t : public skill_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t initial = -1) : skill_plugin_t(system, initial) {}
    string_t title() override;
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;
  };
};

// The cost column of a skill row and of a devil row.
string_t skill_cost_text(data::skill_record_t record, bool free_cost);
string_t devil_cost_text(data::skill_record_t record);
// Whether "Difficulty" makes every skill cost 0 right now.
bool skills_cost_nothing();
// The copy of a repositioning skill's record whose range the preview shows.
using skill_bytes_t = std::array<uint8_t, data::skill_layout::size>;
skill_bytes_t repositioning_preview_record(data::skill_record_t record);

}  // namespace plovik::camp
