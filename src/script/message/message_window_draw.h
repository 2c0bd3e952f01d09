// The drawing side of the message windows: the text texture ("MSG" or
// "UpperMSG") seen through its shadow, mask and word planes, the window back,
// the click-wait mark, and the frame's draw of both windows.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

class D3DPlane;

// The anchors of a window whose frame gives none: a text column 28 line
// heights wide centred in the back buffer, four lines above the window bottom.
void ApplyDefaultWindowAnchors(int32_t index);

bool BeginMessageTextDraw();
void DrawMessageGlyphs(int32_t x, int32_t y, class layout_font_t& font, D3DCOLOR colour, D3DCOLOR* colour_out,
                       const char* text, size_t bytes);
bool MessagePlaneUpdate(D3DPlane* plane, double elapsed, void* kind);
void ApplyMessageWindowAlpha();
void BuildWindowBackPlane(D3DCOLOR colour);
bool CreateClickWaitMark();
void PlaceClickWaitMark();
// Steps 5 to 9 of the scenario draw: backs, planes and the mark.
void DrawMessageWindows();

// The text top of a window: the smaller of its name and text anchors.
int32_t TextTop(int32_t index);

// Installs the text sink and the plane updater of the windows.
void InstallMessageWindowDrawing();
