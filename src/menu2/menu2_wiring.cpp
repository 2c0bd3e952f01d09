// What the widget toolkit serves the shell: the root widgets' per-frame
// advance and drawing.
#include "app/frame/main_loop.h"
#include "menu2/widgets.h"

void register_menu2() {
  FrameServices.widgets_advance = menu2::AdvanceRootWidgets;
  FrameServices.widgets_draw = menu2::DrawRootWidgets;
}
