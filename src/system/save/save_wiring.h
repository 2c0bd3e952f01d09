// Connects the save slots to the start-up steps, the window procedure, the
// scenario engine's reset and thumbnails, and the script function that
// rewrites the memory-kept variables.
#pragma once

#include <cstdint>
#include <string>

// The camp's push after a change: the script data into the pending record,
// never written to a slot. With the marker "*" (a battle runs) the record
// keeps its title and takes `title`, the battle's, as its label; without a
// marker only the game data is refreshed.
int32_t PushCampScriptData(const char* marker, const std::string& title);

void register_save_system();
