// The face image beside the message text: shown from the picture folder's
// "face" pictures, mirrored to the right edge by system flag 18, and sliding
// out sideways with the window's fade.
#pragma once

#include <cstdint>

class D3DPlane;
struct MessageWindow;

// A null name or one beginning with "*" only removes the face.
void ShowFace(const char* name);
// The face plane's per-frame placement; `context` is the owning window.
bool FacePlaneUpdate(D3DPlane* plane, double elapsed, void* context);
// The bottom of a message window (0 lower, 1 upper) in back-buffer pixels.
int32_t MessageWindowBottom(int32_t window);
