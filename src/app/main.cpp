// The program's entry: the shell's components are wired into start-up, and the
// higher subsystems fill the shell's frame slots and the lower layers' hooks
// (the shell's own library cannot see them). The exit status is 0 for a
// normal end (quit, cancel, a second instance) and 1 when a start-up step
// failed.
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/texture_filters.h"
#include "core/balloon/balloon.h"
#include "core/graphic/state_scope.h"
#include "menu2/widgets.h"

namespace {

void InstallHigherSubsystems() {
  frame_services_t& s = FrameServices;
  s.widgets_advance = menu2::AdvanceRootWidgets;
  s.widgets_draw = menu2::DrawRootWidgets;
  s.balloons_clear_drawn = CBalloon::ClearDrawnFlags;
  s.balloons_draw = CBalloon::DrawAll;
  plovik::graphic::ApplyUserTextureFilters = ApplyUserTextureFilterSettings;
}

}  // namespace

int main() {
  InstallShellHooks();
  InstallHigherSubsystems();
  return ExitCodeFor(RunProgram());
}
