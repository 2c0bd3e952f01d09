// Connects the save slots to the start-up steps, the window procedure, the
// scenario engine's reset and thumbnails, and the script function that
// rewrites the memory-kept variables.
#pragma once

void register_save_system();
