// Connects the scenario scene to the window's system flags, the clock and the
// sound layer.
#pragma once

void InstallScene();
// The scene's planes and textures go before the device does.
void ReleaseScene();
