// The toolkit's widget base. Widgets register in the root container when
// made and leave it when destroyed; owners hold them by std::shared_ptr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "menu2/input_event.h"

namespace menu2 {

class CWidget : public std::enable_shared_from_this<CWidget> {
 public:
  CWidget(float x, float y);
  virtual ~CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  // Puts the mouse pointer onto the widget's focus point; true when done.
  virtual bool OnPlacePointer(bool now, bool force);
  virtual void OnDraw(bool stencil_pass) = 0;
  // Returns the pass flags (kPass*).
  virtual uint32_t OnInput(const SInputEvent& event, uint32_t flags) = 0;
  virtual void OnFrontOrderChanged(bool in_front);
  // Where this frame's draws of the widget land, in back-buffer pixels
  // {left, top, right, bottom}, in both passes; false when it cannot say (it
  // may then draw anywhere). The root leaves out the stencil shapes that no
  // widget of a group behind could meet.
  virtual bool OnDrawBounds(float bounds[4]) const;
  virtual void OnTopChanged(bool top);

  // Higher orders first.
  static bool GroupSortFunc(const CWidget* a, const CWidget* b) { return a->order > b->order; }
  struct group_order_t {
    bool operator()(const CWidget* a, const CWidget* b) const { return GroupSortFunc(a, b); }
  };

  // Stamps the widget as drawn in this frame, then draws it.
  void Draw(bool stencil_pass);
  // Draws at once inside the toolkit's 2-D scope; the root then skips the
  // widget for this frame.
  void DrawNow();
  // Turning it on raises the widget to the front of its order group.
  void SetShown(bool value);
  void RequestPointerPlacement();
  bool IsFirstOfOrder();
  bool RaiseInOrder();
  void BringOrderToFront();
  bool JoinOrderOf(CWidget* other);

  // Whether focus cycling between menus may pick this widget.
  bool takes_menu_focus() const { return takes_menu_focus_; }

  int32_t id;
  uint32_t dirty = 0xFFFFFFFFu;
  bool visible = true;
  bool shown = true;
  int32_t pointer_request = 1;  // 0 none, 1 place (glide when allowed), 2 place now
  bool pointer_force = false;
  float x;
  float y;
  uint32_t order = 0;
  bool in_front_order = false;
  int32_t last_drawn_frame = 0;

  // Number of live widgets (the serial restarts when it falls to 0).
  static int32_t live_count();

 protected:
  // Set by the menus that take part in focus cycling.
  bool takes_menu_focus_ = false;
};

// Mix-in of widgets that change the mouse cursor while the pointer is over
// them. The callback gets true every frame while the pointer is over the
// widget and false when it leaves; true back means it set the cursor itself.
class CHasChangeMouseCursor {
 public:
  virtual ~CHasChangeMouseCursor() = default;
  std::function<bool(bool entering)> callback;
};

}  // namespace menu2
