// The root container of the toolkit: every live widget, front-most first,
// sorted by order group; the per-frame input state, hover and tooltip.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "menu2/balloon_request.h"
#include "menu2/base_container.h"
#include "menu2/input_event.h"
#include "menu2/widget.h"

namespace menu2 {

class CWidgets : public CBaseContainer<CWidget, CWidget::group_order_t> {
 public:
  CWidgets() = default;
  ~CWidgets() override;

  // Every query first runs a pending sort.
  void Sort();
  uint32_t GetFrontOrder();
  CWidget* GetFront();
  bool IsFront(const CWidget* widget);
  bool IsFirstOfOrder(const CWidget* widget);
  bool Raise(CWidget* widget);
  bool RaiseInOrder(CWidget* widget);
  void BringToFront(CWidget* widget);
  void BringOrderToFront(CWidget* widget);
  void SetSameOrder(CWidget* widget, const CWidget* other);
  CWidget* FocusNextMenu(CWidget* menu);
  CWidget* FocusPreviousMenu(CWidget* menu);
  bool Erase(CWidget* widget) { return Remove(widget); }

  virtual void UpdateFrontFlags();

  // The widget boxes of one order group in DrawAll's list (four floats each,
  // from begin to end) and the box enclosing them.
  struct box_range_t {
    float edges[4];
    size_t begin, end;
  };

  // Draws every widget back to front; back groups are clipped by the shapes of
  // front groups through the stencil buffer when there is one.
  static void DrawAll(CWidgets& root);
  // After the root's draw: previous := current; current += 1, skipping 0.
  void AdvanceFrameNumbers();

  // Tooltips: ids of requests, 0 when none was made.
  int32_t RequestBalloon(std::function<balloon_ptr_t(long, long)> factory, float x, float y);
  int32_t RequestTextBalloon(const char* text, float x, float y);
  void HideBalloon(int32_t id);
  void DropBalloon();
  // The tooltip timer and the hiding on container changes (once a frame).
  void AdvanceBalloon(double step);
  // Draws the shown tooltip.
  void DrawBalloon();

  void ResetInput();
  // A null candidate keeps the hovered widget (the pointer is over something).
  void SetHovered(const std::shared_ptr<CHasChangeMouseCursor>& candidate);
  void ClearHovered();

  // A copy of the entries' widgets, front first (after a pending sort).
  std::deque<CWidget*> Widgets();

  uint32_t order_counter = 1;
  CWidget* top_widget = nullptr;
  uint32_t minimum_drawn_order = 0;

  std::deque<SInputEvent> input_queue;
  bool input_reset_pending = true;
  int32_t wheel_accumulator = 0;
  int32_t key_states[kKeyInputCount] = {};
  double next_repeat[kKeyInputCount] = {};
  int32_t last_mouse_x = 0;
  int32_t last_mouse_y = 0;
  // The input object's presses and releases are replayed from this serial
  // on, over the keys and buttons as they stood after the last one seen.
  uint32_t change_serial = 0;
  uint8_t seen_keys[256] = {};
  uint8_t seen_buttons[8] = {};
  std::weak_ptr<CHasChangeMouseCursor> hovered;
  bool hover_seen = false;
  bool force_mouse_event = false;
  int32_t pointer_window = 0;
  int32_t stencil_state = 0;  // 0 not probed, -1 none, 1 available
  int32_t stencil_max = 0;
  int32_t current_draw_frame = 2;
  int32_t previous_draw_frame = 1;
  std::unique_ptr<SBalloonRequest> pending_balloon;
  balloon_ptr_t shown_balloon;
  int32_t shown_balloon_id = 0;
  uint32_t balloon_version = 0;
  int32_t balloon_id_counter = 0;
  // The cursor kind the toolkit stored last (1 pointer, 2 over a widget).
  int32_t cursor_kind = 1;

 protected:
  void OnErased(CWidget* widget) override;
  void OnRefreshed() override;

 private:
  void MoveToFront(CWidget* widget);
  bool MarkShapes(const std::vector<CWidget*>& order, std::vector<uint8_t>& shapes);
  // DrawAll's back-to-front list, which widgets' stencil shapes are drawn,
  // and the boxes MarkShapes meets; kept between frames for their storage.
  std::vector<CWidget*> draw_order_;
  std::vector<uint8_t> draw_shapes_;
  std::vector<float> draw_boxes_;
  std::vector<box_range_t> draw_box_ranges_;
  template <class Pick>
  CWidget* FocusMenu(CWidget* menu, Pick pick);
};

CWidgets& GetRootWidgets();

// The frame's toolkit step: input, hover, tooltips and advancables.
void AdvanceAll(CWidgets& root, double step);

// The two frame entries on the global root, shaped for the shell's frame
// slots: the advance, and the draw followed by the next frame numbers.
void AdvanceRootWidgets(double step);
void DrawRootWidgets();

}  // namespace menu2
