// Opening the first sound output on a worker thread while the program starts.
#pragma once

namespace platform::dsound {

// Starts opening the output DirectSoundEnumerateA lists first, with its
// context, on a worker thread, so that the program's later start-up steps
// run meanwhile; the first opening of a sound output waits for the worker
// and takes what it made when the names match. Nothing happens in loopback
// mode or while an earlier start is pending.
void open_first_output_early();

}  // namespace platform::dsound
