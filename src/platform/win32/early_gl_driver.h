// Loading the GL driver on a worker thread while the program starts.
#pragma once

namespace platform::win32 {

// Starts loading the GL driver on a worker thread (the EGL display of the
// first device that initialises one), so that the program's later start-up
// steps run meanwhile: the driver's libraries are mapped and relocated and
// its screen made there. The first GL window waits for the worker and finds
// the driver loaded. Nothing happens while an earlier start is pending.
void load_gl_driver_early();

// Waits for that worker and lets its display go, unless SDL's video runs
// without a display, whose GL library uses that same display; called once
// start-up has ended, however it ended, so that no worker is still loading
// the driver while the program exits.
void finish_gl_driver_early();

}  // namespace platform::win32
