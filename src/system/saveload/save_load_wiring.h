// The save and load menus' wiring: the camp's menu entries open them.
#pragma once

void register_save_load_menus();
