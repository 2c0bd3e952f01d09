// The system layer: the process "SystemMenu" that exists exactly as long as
// a top-level menu does. It shows a darkened, blurred still of the screen as
// it was when the first menu opened, stills the older list menus, balloons
// and sprites underneath, and routes window messages and a per-frame tick to
// the menus' handlers.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "app/frame/process.h"
#include "platform/base/win_types.h"
#include "system/toplevel/layer_freeze.h"

class D3DPlane;
namespace menu2 {
class CMenu2;
}

// The tick the layer sends its handlers once a frame: wparam 0, lparam the
// address of the frame step (a double, seconds).
constexpr UINT kToplevelTick = 1104;

class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
 public:
  // False takes the message: the walk stops and the window procedure does
  // not handle it further.
  using handler_t = std::function<bool(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

  toplevel_t();
  ~toplevel_t() override;

  // Sends the tick; true lets the process underneath update as well.
  bool Update(double step) override;
  // The blurred still over a black screen; the menus draw later in the frame.
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // The layer leaves the stack but lives on while menus hold it.
  void OnPop() override;

  // Newer handlers come first. The key is what removal takes.
  int add_message_handler(handler_t handler);
  void remove_message_handler(int key);
  // False as soon as a handler returns false; true otherwise (also with none).
  bool dispatch_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // The still's plane, or null when the screen could not be captured.
  D3DPlane* background() const { return background_.get(); }

 private:
  struct plane_release_t {
    void operator()(D3DPlane* plane) const;
  };
  void capture_screen();

  std::unique_ptr<D3DPlane, plane_release_t> background_;
  layer_freeze_t freeze_;
  std::shared_ptr<menu2::CMenu2> front_guard_;
  std::map<int, handler_t> handlers_;
  int last_key_ = 0;
};

// The live layer, made (pushed, screen captured, everything stilled) when
// none is alive.
std::shared_ptr<toplevel_t> get_toplevel();
// The live layer or null; never makes one.
std::shared_ptr<toplevel_t> find_toplevel();
