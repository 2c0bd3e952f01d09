// The save and load menus' and the system flows' wiring: the camp, the
// system menu and the message window open the menus, their cells run the
// flows, and the window procedure's save, load, restart and quit reach them.
#pragma once

void register_save_load_menus();
