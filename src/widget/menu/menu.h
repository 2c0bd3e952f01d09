// The widget set's list menu: rows of a text cell (and, with icons, an icon
// cell to its right), each row optionally carrying a user value, with an
// optional header row. It wraps one grid menu of the toolkit, keeps it
// placed and scaled like a widget, feeds it the core's input at the core's
// pace and turns its choices into calls of its own callbacks.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/nodes.h"
#include "menu2/menu2.h"
#include "plib/any.h"
#include "plib/basic_string.h"
#include "widget/properties.h"

namespace plovik::widget::menu {

class menu_t : public draw::node_t,
               public inputter::node_t,
               public std::enable_shared_from_this<menu_t>,
               public writable_position_t<menu_t, D3DXVECTOR2>,
               public writable_align_t<menu_t> {
 public:
  // Called with the input state, the row's text cell (null for a choice
  // without a row), its user record (or null) and the choice's flag.
  using choice_fn = std::function<void(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool)>;
  // May rewrite the code (0 leaves it) and the first flag; true takes the input.
  using filter_fn =
      std::function<bool(inputter::state_t&, menu2::CMenu2&, int32_t& code, bool& flag1, bool flag2)>;
  using layout_fn = std::function<void(menu2::CMenu2&)>;
  using cursor_fn = std::function<void(menu2::CMenu2&, const menu2::cell_t&)>;

  struct icon_record_t {
    std::shared_ptr<D3DFont> font;
    D3DXVECTOR2 offset{0, 0};
  };
  struct queued_input_t {
    int32_t code;
    bool flag1, flag2;
  };
  struct choice_t {
    bool decided;
    int32_t column, row;
    bool flag;
  };
  struct request_t {
    int32_t code;
    bool flag1, flag2;
    int32_t argument;  // INT_MIN: none
  };

  // The default edge colour of every cell.
  static constexpr uint32_t kEdgeColor = 0xFF000000u;
  static constexpr uint32_t kHeaderColor = 0xFF00FFFFu;
  static constexpr uint32_t kBackquoteFlag = 0x40000000u;

  // A NaN position is the middle of the logical screen; a NaN width sizes the
  // menu to its rows; negative visible rows show every row.
  menu_t(draw::priority_id priority, int32_t font_height, bool icons, D3DXVECTOR2 position, float width,
         int32_t visible_rows, align_t align);
  ~menu_t() override;

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;
  void input(inputter::state_t& state) override;

  void set_icons(const plovik::basic_string_t<char>& name);
  void set_caption(const std::string& text, uint32_t color);
  void set_header(int32_t kind, const std::string& text);
  void set_header_pair(const std::string& text, const std::string& right);
  void set_headers(menu2::CMenu2Item text_cell, menu2::CMenu2Item icon_cell);

  void add_item(const std::string& text, any::CAny value, uint32_t color = 0xFFFFFFFFu, uint32_t flags = 0);
  void add_item_as(int32_t state, const std::string& text, any::CAny value, uint32_t color = 0xFFFFFFFFu,
                   uint32_t flags = 0);
  void add_item_pair(const std::string& text, const std::string& right, any::CAny value,
                     uint32_t color = 0xFFFFFFFFu);
  void add_log_row(const std::string& text, any::CAny value);
  void push_item(menu2::CMenu2Item text_cell, menu2::CMenu2Item icon_cell, any::CAny value);
  void clear();

  // Walks the rows that carry a user record; stops at the first false.
  void for_each_item(const std::function<bool(any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& f);
  any::CAny* item_data(int32_t n);
  menu2::CMenu2Item* text_cell(int32_t n);
  any::CAny* data_of(const menu2::CMenu2Item* cell);

  void invoke_callback();
  int32_t cursor_row_in_view();
  void show();
  bool attach();
  void hide_cursor();
  void send_input_19(int32_t argument);
  void send_input_20();

  // The row the cursor goes to at the next refresh (negative: from the end).
  void set_cursor_row(int32_t row) { pending_row = row; }
  void set_scroll(float y) { pending_scroll = y; }

  int32_t row_height() const { return font_height * row_percent / 100; }
  menu2::CMenu2& toolkit() { return *menu; }

  const int32_t font_height;
  const int32_t visible_rows;
  const float width;
  float logical_width = 0;
  int32_t row_percent = 120;
  std::unique_ptr<icon_record_t> icons;
  plovik::basic_string_t<char> prefix;
  plovik::basic_string_t<char> icon_sheet_name;
  int32_t icon_cell_size = 0;
  std::vector<any::CAny> records;
  std::shared_ptr<menu2::CMenu2> menu;
  uint32_t edge_color = kEdgeColor;
  std::deque<queued_input_t> inputs;
  std::deque<choice_t> choices;
  std::deque<request_t> requests;
  int32_t pending_row = INT_MIN;
  float pending_scroll = std::nanf("");
  int32_t post_refresh = 0;
  bool first_refresh = true;
  bool transform_tags = false;
  int32_t device_font_height = 0;
  D3DXVECTOR3 kept_scale{1, 1, 1};
  D3DXVECTOR3 kept_translation{0, 0, 0};
  std::shared_ptr<void> group_token;

  filter_fn user_filter;
  layout_fn on_layout;
  cursor_fn cursor_setter;
  choice_fn on_decided;
  choice_fn on_cancelled;

  // Live widget menus.
  static int32_t live_count();
  // The token every shown widget menu shares; while it lives the toolkit's
  // root draws the menus.
  static std::weak_ptr<void>& shown_group();

 private:
  void bind_hooks();
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_mouse, bool from_drag);
  void draw_cell(const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& p);
  bool run_choices(inputter::state_t& state);
  void rebuild(const draw::state_t& state);
  void place_cursor(menu2::cell_t cell);
  bool has_header();
  // The text lines of the tallest header cell; 0 without a header.
  int32_t header_lines();
  int32_t column_rows(int32_t column) const;
  // Runs `f` with the toolkit's selected column set to `column`.
  template <class F>
  void with_column(int32_t column, F&& f);

  uint32_t built_geometry_;
};

// Selects the column that adding and removing cells act on, when -1 <=
// index < the column count; false otherwise.
bool SetListCursor(menu2::CMenu2* menu, int32_t index);

}  // namespace plovik::widget::menu
