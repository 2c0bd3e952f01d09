// Pieces of the scenario frame's draw that sit between the scene and the
// message windows: the capture fade's periodic refresh, the fixed states of
// the 2-D pass, a window's face picture, and the device transforms put back
// after the portrait models.
#pragma once

#include <string>

#include "script/scene/scene.h"

struct MessageWindow;

// The scene's capture fade (kept in the scene state).
CaptureFade& ScenarioCaptureFade();

// Looks the fade's layer up; a gone layer ends the fade, a due one is
// captured again (the elapsed time wrapped below the duration).
void RefreshCaptureFade();
// Clamped point sampling, texture x diffuse on stage 0, blending on, alpha
// test, fog and lighting off, depth test less-or-equal without writes.
void SetOverlayRenderStates();
// The window's face plane with clamped addressing; the address modes the
// device had are put back.
void DrawWindowFace(MessageWindow& window);
// The device's projection, view and world transforms set again from the
// application's matrices.
void RestoreApplicationTransforms();
