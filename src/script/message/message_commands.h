// The message window commands of the scenario scripts: queue a text, show
// the queued texts as a page and wait for the reader, set the window's font,
// frame images and speaker name, and the scene's background colour.
#pragma once

#include <cstdint>

bool Script_text(const char* text);
void Script_font(int32_t weight, bool italic, float size, bool underline, bool strike_out, const char* face,
                 int32_t red, int32_t green, int32_t blue);
void Script_frame(const char* first, const char* second, bool force);
void Script_name(const char* name);
void Script_page(int32_t number, bool record_read, double voice_seconds);
void Script_setbgcolor(int32_t red, int32_t green, int32_t blue);
void FlushPendingTexts();
