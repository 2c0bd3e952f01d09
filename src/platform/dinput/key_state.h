// GetAsyncKeyState and GetKeyState over the input layer's key table and mouse
// buttons, which follow every SDL event the event pump hands out (pushed ones
// included). Both answer the current state: bit 15 set = down.
#pragma once

#include "platform/base/win_types.h"
#include "platform/win32/virtual_keys.h"

SHORT GetAsyncKeyState(int virtual_key);
SHORT GetKeyState(int virtual_key);
