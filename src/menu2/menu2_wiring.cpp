// What the widget toolkit serves the shell: the root widgets' per-frame
// advance and drawing.
#include "app/frame/frame_participants.h"
#include "menu2/widgets.h"

void register_menu2() {
  FrameParticipants.add_advance(frame_rank::kWidgetsAdvance, "widgets", menu2::AdvanceRootWidgets);
  FrameParticipants.add_draw(frame_rank::kWidgetsDraw, "widgets", menu2::DrawRootWidgets);
}
