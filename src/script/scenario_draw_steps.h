// Pieces of the scenario frame's draw that sit between the scene and the
// message windows: the capture fade's periodic refresh, the fixed states of
// the 2-D pass, a window's face picture, and the device transforms put back
// after the portrait models.
#pragma once

#include <string>

struct MessageWindow;

// The capture fade a capture command starts: the capture layer of `name` is
// taken from the screen again once per `duration` seconds while it exists.
// The scene advances `elapsed` with its objects.
struct CaptureFade {
  std::string name;
  double duration = 0;
  double elapsed = 0;
};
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
