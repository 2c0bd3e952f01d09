// Ctrl+C (SIGINT) and SIGTERM as the program's quit request, at every stage:
// while a top-level window can take it, the message loop asks that window to
// close, as its close box would; before such a window exists (or after it is
// gone) the signal ends the process as it would without a handler. A second
// signal while the first is still waiting ends the process too, so a loop
// that no longer reads its messages can still be stopped.
#pragma once

namespace platform::win32 {

// Installs the handlers (once). Called before SDL starts, so SDL keeps its
// own handlers away and never swallows the request.
void InstallQuitSignals();
// Takes a waiting request: true once per signal that a window was to get.
bool TakeQuitSignal();

namespace detail {
// The number of top-level windows that can take a quit request, kept by
// the window calls.
void set_quit_receivers(int count);
}  // namespace detail

}  // namespace platform::win32
