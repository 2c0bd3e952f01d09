// Drawing of the title: the items of 16 layers in their looks with their
// animations, drop shadows, glow and pulse, and the effects between layers.
#pragma once

#include <cstdint>

#include "platform/base/win_rect.h"

struct TitleItem;
struct TitleState;
class D3DTexture;

// What the animations make of an item's look at this moment.
struct title_look_t {
  float offset_x = 0, offset_y = 0;
  float scale_x = 1, scale_y = 1;
  float angle = 0;                 // radians
  float colour[4] = {1, 1, 1, 1};  // red, green, blue, alpha
};
title_look_t EvaluateTitleLook(const TitleItem& item, int32_t look);

// A colour factor as a byte: 255 at 1 or more, 0 at 0 or less, else rounded.
uint8_t TitleColourByte(float factor);

// Advances the hover time and the running animations by `step` seconds.
void AdvanceTitleAnimations(TitleState& state, double step);

void DrawTitle(TitleState& state);
// Draws one item in look 0, 1 or 2 with the pulse (0 to 255).
void DrawTitleItem(TitleState& state, const TitleItem& item, int32_t look, int32_t pulse);
// A quad of the texture (or a plain one) over `destination`; scale and angle
// turn it about its centre.
void DrawTitleQuad(D3DTexture* texture, const float destination[4], const RECT& source, uint32_t colour,
                   float scale_x, float scale_y, float angle);
// Starts a draw run: the shadow colour is taken again by the next shadow.
void BeginTitleDrawRun();
