// The save and load menus' common base: the looks of their panel (frame with
// grid lines) and cells (cursor outline), and the operations every save or
// load menu answers (act, title text, read header, accept).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu2/appearance.h"
#include "menu2/control_appearances.h"
#include "menu2/frame_appearance.h"
#include "system/save/slot_file.h"
#include "system/saveload/save_load_layout.h"
#include "system/toplevel/toplevel_menu.h"

// An interface base without operations of its own.
class raw_save_load_menu_t {
 public:
  virtual ~raw_save_load_menu_t() = default;
};

class save_load_menu_t : public toplevel_menu_t, public raw_save_load_menu_t {
 public:
  // The panel's frame look plus the grid lines between the cells and tabs.
  class frame_appearance_t : public menu2::CStandardFrameAppearance {
   public:
    static constexpr D3DCOLOR kSaveLines = 0xFF72869Eu;
    static constexpr D3DCOLOR kLoadLines = 0xFF9B7979u;

    frame_appearance_t(const save_load_layout_t& layout, int32_t page_count, D3DCOLOR color);
    void Rebuild() override;
    void Draw(const menu2::SDrawContext& context) override;

    // The line list's end points in back-buffer pixels, two per line: the
    // column divider, the top of each of the five rows, the left of each tab.
    const std::vector<menu2::colored_vertex_t>& lines() const { return lines_; }

   private:
    save_load_layout_t layout_;
    int32_t page_count_;
    D3DCOLOR color_;
    std::vector<menu2::colored_vertex_t> lines_;
  };

  // The cells' cursor: the outline through the pixel centres of its corners.
  class cursor_appearance_t : public menu2::CStandardCursorAppearance {
   public:
    using CStandardCursorAppearance::CStandardCursorAppearance;
    void Rebuild() override;
  };

  save_load_menu_t(bool system_menu, toplevel_kind_t kind) : toplevel_menu_t(system_menu, kind) {}

  // A negative slot leaves the menu.
  virtual void act(int32_t slot) = 0;
  // The prompt line's text in the normal mode.
  virtual std::string title_text() const { return std::string(); }
  // True when the slot holds a save.
  virtual bool read_header(int32_t slot, SaveSlotHeader& header) const = 0;
  // Whether the normal mode may pick the slot.
  virtual bool accept(int32_t slot, const SaveSlotHeader& header) const = 0;
};
