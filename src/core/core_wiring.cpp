// What the engine core serves the shell: the balloons' per-frame reset and
// drawing, and the user's texture filters applied by the core's state scopes.
#include "app/frame/frame_participants.h"
#include "app/device/texture_filters.h"
#include "core/balloon/balloon.h"
#include "core/graphic/state_scope.h"

void register_core() {
  FrameParticipants.add_advance(frame_rank::kBalloonsClearDrawn, "balloons", [](double) {
    CBalloon::ClearDrawnFlags();
  });
  FrameParticipants.add_draw(frame_rank::kBalloonsDraw, "balloons", CBalloon::DrawAll);
  plovik::graphic::ApplyUserTextureFilters = ApplyUserTextureFilterSettings;
}
