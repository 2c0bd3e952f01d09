// What the engine core serves the shell: the balloons' per-frame reset and
// drawing, and the user's texture filters applied by the core's state scopes.
#include "app/frame/main_loop.h"
#include "app/device/texture_filters.h"
#include "core/balloon/balloon.h"
#include "core/graphic/state_scope.h"

void register_core() {
  FrameServices.balloons_clear_drawn = CBalloon::ClearDrawnFlags;
  FrameServices.balloons_draw = CBalloon::DrawAll;
  plovik::graphic::ApplyUserTextureFilters = ApplyUserTextureFilterSettings;
}
