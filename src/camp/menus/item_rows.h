// The rows of the camp's item lists: the owner's icon and the item's short
// name, the stack count, the shortcut key, and what the viewers show for the
// item under the cursor (previews, the status comparison, the balloon page).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "camp/menus/itemlike_menu.h"
#include "data/item.h"

namespace plovik::camp {

class balloon_viewer_t;

// The action skill whose preview a usable item shows.
constexpr int32_t kItemActionSkill = 0x10000020;
// The skill type that changes an equipped item's level.
constexpr int32_t kLevelChangeSkill = 14;

// One thing a row asks of the viewers, worked out apart from them.
struct item_detail_t {
  enum kind_t : int32_t {
    kItemSkillPreview,  // io_t::item_skill_preview (skill, own)
    kSkillPreview,      // io_t::skill_preview (skill)
    kCompare,           // the status viewer compares `item`, `value` the sign
    kBalloon,           // the balloon's page of `item`, `value` the level increase
  };
  kind_t kind = kBalloon;
  int32_t skill = 0;
  int32_t own = 0;
  data::item_t item;
  int32_t value = 0;
};

// What the rows read of the camp when working out their details.
struct item_view_t {
  int32_t active_player = 0;
  bool status_viewer = false;
  bool balloon_viewer = false;
};

class item_data_t : public itemlike_data_t {
 public:
  // A row that knows where its item lies.
  class holding_t {
   public:
    virtual ~holding_t() = default;
    virtual list_t* held_list() const = 0;
    virtual int32_t held_index() const = 0;
  };

  item_data_t(system_t* system, const data::item_t& item) : system(system), item(item) {}

  shortcut_key_t key() const override;
  string_t label() const override;
  string_t count_text() const override;
  bool shortcut_allowed() const override;
  void show_details(handles_t& handles, int32_t mode) const override;

  // The requests `show_details` carries out, in order.
  std::vector<item_detail_t> details(int32_t mode, const item_view_t& view) const;

  system_t* system;
  data::item_t item;
};

class packed_items_item_data_t : public item_data_t, public item_data_t::holding_t {
 public:
  packed_items_item_data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index)
      : item_data_t(system, item), list(list), index(index) {}

  list_t* held_list() const override { return list; }
  int32_t held_index() const override { return index; }

  list_t* list;
  int32_t index;
};

// The equipped weapon or protector of `active_player` as a level-change item
// would leave it (owner cleared), or none when nothing would change.
std::optional<data::item_t> level_preview(const data::item_t& item, int32_t active_player);
// Shows that preview on the camp's status viewer and keeps its handle.
void show_level_preview(system_t& system, handles_t& handles, const data::item_t& item);

// What the camp's viewers know right now.
item_view_t item_view(const system_t& system);
// Carries out one request on the camp's viewers and keeps its handle.
void show_detail(system_t& system, handles_t& handles, const item_detail_t& detail);

// The balloon's item page with a level increase; tests replace it.
using item_balloon_fn =
    std::function<std::shared_ptr<void>(balloon_viewer_t& viewer, const data::item_t& item, int32_t delta)>;
item_balloon_fn& item_balloon_page();
// Puts the viewer's own page back.
void reset_item_balloon_page();

}  // namespace plovik::camp
