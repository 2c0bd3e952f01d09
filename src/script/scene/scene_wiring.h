// Connects the scenario scene to the window's system flags, the clock, the
// sound layer and the teardown.
#pragma once

void InstallScene();
