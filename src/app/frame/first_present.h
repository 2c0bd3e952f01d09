// Tells a program watching the start-up (a benchmark, a test) when the first
// frame has reached the window: the descriptor named by the environment
// variable below gets one byte and is closed.
#pragma once

// The variable: a decimal descriptor open for writing, inherited from the
// program that started the game.
constexpr const char* kFirstPresentFdVariable = "OSTRAWEN_FIRST_PRESENT_FD";

// Called after every successful present; acts on the first only. Without the
// variable it does nothing; a value that is not a descriptor number, or a
// descriptor that cannot be written, is logged and dropped.
void NoteFramePresented();

// Forgets that a frame was presented, so that the next present notifies
// again (tests).
void ResetFirstPresentNotice();
