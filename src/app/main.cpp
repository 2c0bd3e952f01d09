// The program's entry: every subsystem registers what it serves the others,
// lowest first, then start-up runs. The exit status is 0 for a normal end
// (quit, cancel, a second instance) and 1 when a start-up step failed.
#include "app/startup/startup.h"
#include "app/startup/subsystems.h"
#include "platform/win32/quit_signals.h"

int main() {
  // First of all: Ctrl+C and SIGTERM end the program at any stage.
  platform::win32::InstallQuitSignals();
  RegisterSubsystems();
  return ExitCodeFor(RunProgram());
}
