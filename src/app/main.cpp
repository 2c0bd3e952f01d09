// The program's entry: every subsystem registers what it serves the others,
// lowest first, then start-up runs. The exit status is 0 for a normal end
// (quit, cancel, a second instance), 1 when a start-up step failed, and
// 128 plus the signal's number when Ctrl+C or SIGTERM ended the run (after
// the same saving and teardown as a quit), as a shell reports a process
// that such a signal ended.
#include "app/startup/startup.h"
#include "app/startup/subsystems.h"
#include "platform/win32/quit_signals.h"

int main() {
  // First of all: Ctrl+C and SIGTERM end the program at any stage.
  platform::win32::InstallQuitSignals();
  RegisterSubsystems();
  const int code = ExitCodeFor(RunProgram());
  const int signal = platform::win32::QuitSignalReceived();
  return signal != 0 ? 128 + signal : code;
}
