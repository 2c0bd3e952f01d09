// The message font: the record the scenario's message window draws with
// (LOGFONT, vertical offset, drawing parameter), its stored form
// "main"\"MessageFont" (a 60-byte LOGFONTA), and the font choice of the
// message page with the hook that limits the common font dialog.
#pragma once

#include <array>
#include <cstdint>

#include "framework/graphics/font/d3d_font.h"
#include "platform/dialog/dialog.h"

// What the message window draws with; LoadMessageFont replaces it.
extern D3DFontDesc MessageFontRecord;
// The first entry of the current font preset group.
const D3DFontDesc& DefaultMessageFont();

// The stored value's bytes and back (little-endian fields).
std::array<uint8_t, 60> EncodeLogFont(const LOGFONTA& font);
LOGFONTA DecodeLogFont(const uint8_t* bytes);

// Reads "MessageFont" into the record (the default record when it is absent
// or not 60 bytes) and hands the record to the message window.
void LoadMessageFont();
// The drawing parameter of a stored face and weight (see LoadMessageFont).
int32_t MessageFontParameter(const LOGFONTA& font);

// Button 1164 of the message page: the common font dialog, then the
// choice stored (or deleted when it is the default), loaded and shown in
// the page's 1165 and 1174. False when cancelled.
bool ChooseMessageFont(HWND page);
UINT_PTR ChooseFontHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Selects `text` in a combo box: exactly, else by prefix. The index, -1
// when not found, 0 for an empty text.
int ReselectComboText(HWND combo, const char* text);

// The face's offset in hundredths, as the page and the position dialog show it.
int32_t FaceOffsetHundredths(const char* face, bool use_stored);
// Faces compared as the stored bytes.
bool SameFace(const char* a, const char* b);
