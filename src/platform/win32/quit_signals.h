// Ctrl+C (SIGINT) and SIGTERM as the program's request to end, at every
// stage and without a question: while a top-level window can take it, the
// message loop posts that window the message its program named for it (by
// default the close box's WM_SYSCOMMAND SC_CLOSE), so the program ends through
// its own path and saves what it saves on a quit; before such a window exists
// (or after it is gone) the signal ends the process as it would without a
// handler. A second signal ends the process at once, whether or not the first
// was taken, so a program that no longer reads its messages can still be
// stopped.
#pragma once

#include "platform/base/win_types.h"

namespace platform::win32 {

// Installs the handlers (once). Called before SDL starts, so SDL keeps its
// own handlers away and never swallows the request.
void InstallQuitSignals();
// The message (with its wParam; lParam 0) a quit signal posts to the first
// top-level window: one that closes the window at once, without the question
// its close box may ask.
void SetQuitSignalMessage(UINT message, WPARAM wparam);
// Takes a waiting request: true once per signal that a window was to get.
bool TakeQuitSignal();
// Whether a request waits for the loop, without taking it: a modal run that
// keeps the loop from it ends itself so the loop can take it.
bool QuitSignalPending();
// The signal that asked the program to end (0 when none did): a run that a
// signal ended reports it in its exit status.
int QuitSignalReceived();

namespace detail {
// The number of top-level windows that can take a quit request, kept by
// the window calls.
void set_quit_receivers(int count);
// The message a quit signal posts (SetQuitSignalMessage).
UINT quit_signal_message();
WPARAM quit_signal_wparam();
// Forgets the signals received and the message set (tests).
void reset_quit_signals();
}  // namespace detail

}  // namespace platform::win32
