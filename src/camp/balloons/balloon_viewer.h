// The camp's speech balloon at the bottom of the screen: the base of every
// camp viewer, the balloon's show, translucency and blur handles, its stack
// of pages of text parts, and the per-frame fade and page swap. What each
// page says is built by the content functions declared at the end.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/nodes.h"
#include "data/game_id.h"
#include "data/passive_set.h"
#include "data/records.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/basic_string.h"
#include "plib/noncopyable.h"
#include "plib/pre_shared.h"

class D3DFont_UserIcon;

namespace plovik::draw {
class has_children_t;
}

namespace plovik::widget {
class balloon_box_t;
}

namespace plovik::data {
class item_t;
struct valet_t;
}  // namespace plovik::data

namespace plovik::camp {

// Where the content pages put their parts: the title and body rows and the
// alignments of add_text.
namespace balloon_layout {
constexpr int32_t kTitleRow = 1;
constexpr int32_t kBodyRow = 5;
constexpr int32_t kLeft = -1;
constexpr int32_t kRight = 1;
}  // namespace balloon_layout

class system_t;

// What every camp viewer has: a draw group all its widgets hang on, listed
// in the camp system's draw container while the viewer lives.
class base_viewer_t : public pre_shared::enable_pre_shared_from_this<base_viewer_t> {
 public:
  base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t& system, draw::priority_id priority);
  ~base_viewer_t() override;

  std::shared_ptr<draw::has_children_t> group;
  // Draw nodes that live as long as the viewer (the group first).
  std::vector<std::shared_ptr<draw::node_t>> kept;
  system_t* system;
};

class balloon_viewer_t : public base_viewer_t, public advancer::node_t {
 public:
  static constexpr draw::priority_id kDrawPriority = 0x7FFF800E;
  static constexpr int32_t kAdvancePriority = 0x7FFFFFFB;
  static constexpr float kAreaLeft = 192;
  static constexpr float kAreaTop = 560;
  static constexpr float kAreaWidth = 896;
  static constexpr float kAreaHeight = 144;
  static constexpr int32_t kTextHeight = 20;
  static constexpr uint32_t kTextColour = 0xFF000000u;
  static constexpr uint32_t kBattleOutline = 0xFFF0F1DAu;
  static constexpr double kFadeSpeed = 2.0;  // alpha per second

  using widgets_t = std::vector<std::shared_ptr<draw::node_t>>;

  // One piece of a page; turned into widgets when its page is shown.
  class part_t {
   public:
    virtual ~part_t();
    virtual void compose(draw::has_children_t& group, widgets_t& widgets, balloon_viewer_t& viewer) = 0;
  };
  using parts_t = std::vector<std::shared_ptr<part_t>>;

  class text_part_t : public part_t {
   public:
    text_part_t(double indent, int32_t row, int32_t alignment, string_t text, int32_t advance, bool emphasis);
    void compose(draw::has_children_t& group, widgets_t& widgets, balloon_viewer_t& viewer) override;
    // Where the text stands in the balloon.
    D3DXVECTOR2 position() const;

    double indent;      // in units of 10 pixels
    int32_t row;        // in units of 7 pixels
    int32_t alignment;  // -1 left edge at x, 1 right edge at x
    string_t text;
    int32_t advance;  // rows the line takes: 1 or 4
    uint32_t colour = kTextColour;
    bool emphasis;
  };

  // The builder a content function fills; its handle keeps the page alive.
  struct page_t {
    std::shared_ptr<void> handle;
    parts_t* parts = nullptr;

    // Appends the text (cut into lines when `split`) and returns the row
    // after it.
    int32_t add_text(int32_t row, int32_t alignment, const string_t& text, bool split, bool emphasis,
                     double indent);
    int32_t add_left_text(int32_t row, const string_t& text, bool split, bool emphasis, double indent);
  };

  struct page_entry_t {
    parts_t parts;
    std::weak_ptr<void> owner;
    int32_t sequence = 0;
  };

  // One line of a split text and the rows it takes.
  struct line_t {
    string_t text;
    int32_t advance = 4;
    friend bool operator==(const line_t&, const line_t&) = default;
  };

  class show_t;
  class sheer_t;
  class bokeh_t;

  // A try-out of youkon amounts for the valet page.
  struct youkon_t {
    const int32_t* distribution = nullptr;  // four amounts, or none
    int32_t index = 4;                      // 1 to 3: the amount being changed; 4: none
    int32_t amount = 0;
    bool replace = false;  // the amounts replace the valet's own
  };
  // A try-out of a youriki rank increase for the valet page.
  struct youriki_t {
    int32_t rank_increase = 0;
    int32_t delta = 0;
    bool preview = false;
  };
  // Tells the rank-increase form of `valet` from the level-increase form.
  struct rank_increase_t {
    int32_t value = 0;
  };
  struct learned_skill_t {
    int32_t shown = 0;  // 1 named by its text, 0 a placeholder
    data::master_entry_t skill;
    string_t text;
  };
  // The valet's gauge at the top right of its page, filled by `second`
  // (400 fills it).
  class turn_part_t : public part_t {
   public:
    turn_part_t(int32_t first, int32_t second) : first(first), second(second) {}
    void compose(draw::has_children_t& group, widgets_t& widgets, balloon_viewer_t& viewer) override;
    // The width the bar's pictures are cut to for a picture `width` wide.
    static int32_t fill_width(float width, int32_t second);

    int32_t first;
    int32_t second;
  };
  // A shortcut slot: {id, detail}.
  using shortcut_key_t = std::array<int32_t, 2>;

  balloon_viewer_t(const std::shared_ptr<balloon_viewer_t>& self, system_t& system);
  ~balloon_viewer_t() override;

  // The balloon is shown from the next advance while the handle is held.
  std::shared_ptr<void> show();
  // Keeps the balloon translucent and its background blurred while held;
  // `system` picks the camp's own windows' alpha over the menus'.
  std::shared_ptr<void> sheer(bool system);
  page_t begin_page();
  static std::vector<line_t> split_lines(const string_t& text);
  void advance(const inputter::state_t& state) override;

  // The target alpha from the newest live translucency request.
  void update_alpha();
  std::shared_ptr<balloon_viewer_t> self() const;

  // ---- Content pages (each returns the page handle) ----

  // An item; `delta` is the level increase a refine preview shows.
  std::shared_ptr<void> item(const data::item_t& item, int32_t delta);
  std::shared_ptr<void> skill(int32_t id, const shortcut_key_t* key, data::skill_record_t record);
  // The slot suffix of a key held in the shortcut slots; empty when it is not.
  static string_t shortcut_text(const shortcut_key_t& key);
  // The one-line effect summary of a skill, right-aligned on the title row.
  static void add_skill_summary(page_t& page, data::skill_record_t record, bool flag);
  // The power line of a weapon or protector (with a refine preview of
  // `delta` levels); returns the row after it.
  int32_t add_item_stats(page_t& page, const data::item_t& item, int32_t delta);
  static string_t item_bonus_text(const data::item_t& item);
  // The passive effects of an equipment item, joined into one text.
  static string_t passive_text(const data::item_t& item, const data::passive_set_t& set);
  // A valet, plain or with a try-out; the handle also holds its figure.
  std::shared_ptr<void> valet(gameid::RACE_ID id);
  std::shared_ptr<void> valet(gameid::RACE_ID id, int32_t levels);
  std::shared_ptr<void> valet(gameid::RACE_ID id, rank_increase_t rank);
  std::shared_ptr<void> valet(gameid::RACE_ID id, const int32_t* distribution, int32_t index, int32_t amount,
                              bool replace);
  std::shared_ptr<void> raw_valet(gameid::RACE_ID id, int32_t number, bool flag, youkon_t youkon,
                                  youriki_t youriki);
  static std::vector<learned_skill_t> learned_skills(const data::valet_t& valet, int32_t level, int32_t rank,
                                                     const string_t& prefix);
  // A valet's four stats at a level with the master skills it knows at
  // (level, rank) and its youkon as its record holds them; stat 0 at least 1.
  static std::array<double, 4> valet_stats(int32_t id, data::unit_record_t unit, int32_t level, int32_t rank);
  std::shared_ptr<void> text(const string_t& title, const string_t& body, bool emphasis);
  // The help text of a battle-text id of group 0.
  std::shared_ptr<void> help(int32_t id);
  std::shared_ptr<void> command(int32_t id, const data::item_t& item);
  static string_t flatten_text(const string_t& text);
  std::shared_ptr<void> party_check(int32_t title, const std::vector<gameid::RACE_ID>& valets);

  std::weak_ptr<show_t> shown;
  std::weak_ptr<bokeh_t> blur;
  std::vector<std::weak_ptr<sheer_t>> sheers;  // newest last
  double target_alpha = 1.0;
  bool just_shown = true;
  std::shared_ptr<D3DFont_UserIcon> icon_sheet;
  int32_t page_counter = 0;
  std::map<int32_t, page_entry_t> pages;
  int32_t shown_sequence = 0;
  widgets_t widgets;
  int32_t rebuild_countdown = 0;
  std::shared_ptr<widget::balloon_box_t> box;
  bool in_battle = false;
};

}  // namespace plovik::camp
