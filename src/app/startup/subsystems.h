// The list of subsystems the program registers, lowest first, and the call
// that registers them; the program's entry and the start-up benchmark share it.
#pragma once

// The subsystems, lowest first: OSTRAWEN_SUBSYSTEMS(X) names them, made by the
// build from the libraries that the top CMakeLists.txt declares with
// REGISTERS, in the order of its list (a program that calls them links the
// target ostrawen_subsystems). Each name stands for a subsystem library whose
// wiring file defines register_<name>(): it fills the slots of the start-up
// hooks (StartupHooks), the frame's services (FrameServices), the window
// procedure's hooks (MainWindowHooks) and the lower libraries' hook tables
// (layer3d::services(), game_state_hooks(), MovieDisplayHooks, ...) with what
// that subsystem provides. Only the shell, the first, puts whole tables back
// to their defaults; every later one sets its own slots and nothing else, so
// the order of this list never changes which hooks run or when (that is fixed
// by start-up and the frame).
//
// To add a subsystem: write its wiring file with register_<name>() and give
// its line in the top CMakeLists.txt REGISTERS.
#include "subsystem_list.h"

#define OSTRAWEN_DECLARE(name) void register_##name();
OSTRAWEN_SUBSYSTEMS(OSTRAWEN_DECLARE)
#undef OSTRAWEN_DECLARE

// Every subsystem registers what it serves the others, lowest first.
inline void RegisterSubsystems() {
#define OSTRAWEN_CALL(name) register_##name();
  OSTRAWEN_SUBSYSTEMS(OSTRAWEN_CALL)
#undef OSTRAWEN_CALL
}
