// The save and load menus' widgets: the panel, the page tabs (the menu's
// main grid), one page grid of ten cells per page, the save/load/back bar and
// the operation bar; page moves, the input filters, the page keys, and the
// hooks the flows and the slot operations fill.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "system/saveload/save_load_cell.h"
#include "system/saveload/save_load_menu.h"

class D3DFont;

// Kinds of menu: the construction argument.
constexpr int32_t kLoadMenuKind = 0;
constexpr int32_t kSaveMenuKind = 1;
constexpr int32_t kSavePageCount = 10;
constexpr int32_t kLoadPageCount = 12;  // then "Auto" and "中断"

// What the menus reach beyond themselves; empty entries refuse or do
// nothing. Tests put doubles in.
struct save_load_services_t {
  // The save and load flows: (slot, system-menu flag, completion with the result code).
  std::function<void(int32_t slot, bool system_menu, std::function<void(int32_t)> done)> save_and_notify;
  std::function<void(int32_t slot, bool system_menu, std::function<void(int32_t)> done)> load_and_notify;
  // The scenario's system flags: 0 load allowed, 1 save allowed.
  std::function<bool(int32_t flag)> system_flag;
  // A notice box with the caption "お知らせ".
  std::function<void(const std::string& text, bool system_menu)> notice;
  // The slot operations' question boxes (yes/no, answer 6 for yes); unset:
  // an in-window message box registered as a top-level menu.
  std::function<void(const std::string& text, bool system_menu, std::function<void(int)> answer)> ask;
  std::function<void(const char* name)> play_sound;
  // The window menu's slot items (UpdateSlotMenu by default).
  std::function<void()> update_slot_menu;
  // Pictures of the picture folder; null when missing.
  std::function<std::shared_ptr<D3DTexture>(const char* name)> load_image;
};
save_load_services_t& save_load_services();
void reset_save_load_services();

class save_load_menu2_t : public save_load_menu_t {
 public:
  // system_menu: part of the system menu's chain; kind: 0 load, 1 save;
  // initial_page: -1 for none (the page of the newest save).
  save_load_menu2_t(bool system_menu, int32_t kind, bool switchable, int32_t initial_page);
  ~save_load_menu2_t() override;

  // Makes the widgets; `cursor` puts the page grid's cursor on that cell.
  void build(const menu2::cell_t* cursor = nullptr);

  // The page tabs' decide and cancel.
  void on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) override;

  int32_t kind() const { return kind_; }
  bool is_save() const { return kind_ == kSaveMenuKind; }
  bool switchable() const { return switchable_; }
  bool switch_enabled() const { return switch_enabled_; }
  int32_t page_count() const { return page_count_; }
  int32_t current_page() const { return current_page_; }
  int32_t newest_slot() const { return newest_; }
  int32_t newest_auto_slot() const { return newest_auto_; }
  const save_load_layout_t& layout() const { return layout_; }
  menu2::CMenu2* page_grid(int32_t page) const;
  menu2::CMenu2* tab_bar() const { return menu().get(); }
  menu2::CMenu2* switch_bar() const { return bar_.get(); }
  menu2::CMenu2* operation_bar() const { return operations_.get(); }
  menu2::CMenu2* panel() const { return panel_.get(); }
  // The cell record of a slot, built on first need.
  const save_load_cell_t& cell(int32_t slot);
  // Drops the cell records (after an operation changed slots) and finds the
  // newest slots again.
  void clear_cells();
  const std::string& prompt() const { return prompt_; }

  // Page selection: nothing for the current page or one past the count.
  void select_page(int32_t page);
  // The page keys and Delete, edge-triggered against the previous frame.
  void on_frame_keys();

  // The marks drawn behind cells: the slot being saved, deleted or
  // overwritten; the source of an operation; the slot being loaded.
  int32_t red_mark = -1, source_mark = -1, load_mark = -1;

  // Copy, move and delete (slot_edit.cpp). The mode is one of slot_edit_mode_t.
  int32_t mode() const { return mode_; }
  // False (nothing done) when the mode is unchanged, no rebuild is asked and
  // `source` is -1; otherwise enters the mode with its marks, prompt and
  // operation highlight, and builds the current page again.
  bool set_mode(int32_t mode, bool rebuild, int32_t source);
  // The mode's operation on a decided slot; `return_mode` (-1 none) is where
  // the Delete key or a drag came from.
  void act_on_slot(int32_t slot, int32_t return_mode);
  // The slot being dragged, -1 while none.
  int32_t dragged_slot() const { return drag_.slot; }
  bool over_bin() const { return drag_.over_bin; }
  // Whether a cell may be decided in the current mode.
  bool cell_enabled(int32_t slot, const SaveSlotHeader& header, bool valid) const;

 protected:
  // Filters of the parts; they return the id to act on (INPUT_NONE keeps the
  // toolkit's own handling).
  menu2::Input_ID filter_grid(menu2::CMenu2& grid, menu2::Input_ID id, bool repeat);
  menu2::Input_ID filter_tabs(menu2::Input_ID id, bool repeat);
  menu2::Input_ID filter_bar(menu2::CMenu2& bar, menu2::Input_ID id, bool repeat);
  void on_cell_decided(bool decided, const menu2::cell_t* cell);
  void on_bar_decided(bool decided, const menu2::cell_t* cell);
  void switch_to_other();
  void play(const char* name) const;
  void cancel();
  // The operation bar's decide, the Delete key, dragging each frame.
  void on_operation_decided(bool decided, const menu2::cell_t* cell);
  void on_delete_key();
  void drag_frame();
  void draw_drag_overlay(const menu2::CMenu2& drawn);

 private:
  void find_newest();
  menu2::CMenu2* make_grid(int32_t page);
  // Drops every page grid and shows the current page again, cursor kept.
  void rebuild_pages();
  // Back to a mode with the marks cleared and the page built again.
  void return_to(int32_t mode, bool rebuild);
  void ask(const std::string& text, std::function<void(int)> answer);
  void delete_answer(int32_t slot, int32_t return_mode, int answer);
  void copy_answer(int32_t target, int32_t source, int32_t return_mode, int answer);
  void move(int32_t target, int32_t source, int32_t return_mode);
  void end_drag(POINT pointer);
  void highlight_operation();
  // The page `step` away from the current one: wraps unless `repeat` or
  // not `wrap`; -1 when there is none.
  int32_t page_step(int32_t step, bool repeat, bool wrap) const;
  // Moves to a page keeping the cell cursor; focuses its grid unless `keep_tabs`.
  void go_to_page(int32_t page, bool keep_tabs);
  void focus(menu2::CMenu2* menu, bool place_pointer);
  void draw_cell(const menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& p);
  void draw_panel();
  // A page tab: its mark behind, the current page's text outlined.
  void draw_tab(const menu2::CMenu2Item::SDrawParam& p);
  save_load_cell_source_t cell_source();

  int32_t kind_;
  bool switchable_;
  int32_t initial_page_;
  int32_t page_count_;
  bool switch_enabled_ = false;
  save_load_layout_t layout_;
  std::vector<std::shared_ptr<menu2::CMenu2>> grids_;
  std::shared_ptr<menu2::CMenu2> panel_, bar_, operations_;
  std::map<int32_t, save_load_cell_t> cells_;
  int32_t current_page_ = -1;
  int32_t newest_ = -1, newest_auto_ = -1;
  std::string prompt_;
  std::array<std::shared_ptr<D3DFont>, kLineCount> line_fonts_;
  std::shared_ptr<D3DFont> prompt_font_, tab_font_, bar_font_;
  std::shared_ptr<D3DTexture> title_image_, bin_image_, quick_image_, new_image_, empty_thumbnail_;
  bool empty_thumbnail_tried_ = false;
  std::array<bool, 12> keys_held_{};

  int32_t mode_ = 0;
  struct drag_t {
    int32_t slot = -1;  // the dragged slot
    int32_t default_mode = 5, return_mode = 0;
    float grab_x = 0.0f, grab_y = 0.0f;  // the cell's top-left less the press position
    bool armed = false;
    POINT press{0, 0};
    menu2::cell_t pressed{-1, -1};
    // A held button never starts a drag until it has been released once,
    // so one held while the menu opened does not.
    bool blocked = true;
    bool over_bin = false;
    bool drop_press = false;  // the page grid's press is still to be dropped
    bool drawing = false;     // the overlay is drawing the dragged cell
  } drag_;
};
