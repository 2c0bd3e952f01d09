// Loading one wave file into its own sound buffer, for callers that may run
// before or without the sound system (sprite files, model sound events, the
// settings dialog's voice samples).
#pragma once

#include "platform/base/win_types.h"

class DSSound;

// Creates a buffer for the wave file at path through the sound system. Without
// a sound system the out pointer is set to null and E_FAIL returned.
HRESULT LoadWaveSound(const char* path, DSSound** out, DWORD flags, DWORD reserved, float volume);
