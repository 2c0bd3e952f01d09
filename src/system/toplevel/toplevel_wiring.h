// Fills what the shell, the engine core and the scenario engine ask of the
// top-level menus.
#pragma once

void register_toplevel();
