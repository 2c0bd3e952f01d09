// Fills what the shell and the scenario engine ask of the system menu and the
// message boxes.
#pragma once

void register_sysmenu();
