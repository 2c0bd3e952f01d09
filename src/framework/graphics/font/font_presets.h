// The ready-made font descriptions: five groups of four (regular and bold,
// each antialiased and not) from which text fonts and dialog fonts are made,
// and the group every "default font" user takes.
#pragma once

#include <cstdint>

#include "framework/graphics/font/d3d_font.h"

constexpr int kFontPresetGroupCount = 5;
constexpr int kFontPresetsPerGroup = 4;

// Groups, in table order.
enum font_preset_group_t : int32_t {
  kFontPresetArial = 0,     // "Arial": the frame-rate overlay
  kFontPresetUdGothic = 1,  // "BIZ UDゴシック" (bold pair "ＭＳ ゴシック")
  kFontPresetMsGothic = 2,  // "ＭＳ ゴシック": the default without the former
  kFontPresetMeiryo = 3,    // "メイリオ", proportional
  kFontPresetPMincho = 4,   // "ＭＳ Ｐ明朝", proportional
};

// CP932 face names of the table.
extern const char kFaceArial[];
extern const char kFaceBizUdGothic[];
extern const char kFaceMsGothic[];
extern const char kFaceMeiryo[];
extern const char kFaceMsPMincho[];

// A LOGFONT with height, width, angles, italic, underline, strike-out,
// precisions and pitch 0, and the face copied with the 32-byte limit.
LOGFONTA MakeLogFont(LONG weight, BYTE charset, BYTE quality, const char* face);

// The four entries of a group (0: regular antialiased, 1: bold antialiased,
// 2: regular, 3: bold); null for a group outside 0-4.
const D3DFontDesc* FontPresetGroup(int32_t group);

// The current group: chosen on first use (B when a family named
// "BIZ UDゴシック" is installed, else C) unless set before.
int32_t CurrentFontPresetGroup();
void SetCurrentFontPresetGroup(int32_t group);
// Runs the installed-family check again and makes its answer current.
int32_t SelectDefaultFontPresetGroup();
// The entries of the current group.
const D3DFontDesc* CurrentFontPresets();
