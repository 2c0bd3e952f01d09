// The scenario's small system commands: direct backlog entries, the cancel
// label, the developer's debug output, the letterbox curtain and the movie
// player's event callback.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest debug message written to the log, before its line end.
constexpr size_t kDebugMessageMax = 32765;

void Script_RecordLog(const char* message, const char* name, const char* voice, const char* face);
void Script_SetCancelLabel(const char* label);
void Script_DispDebugMsg(const char* message);
void Script_curtain(bool closed, double seconds);
int32_t MovieEventCallback(int32_t event);
