// Shift-JIS as code page 932 defines it, decoded to wide characters by table.
// The tables come once from the system's CP932 converter, so every text
// decodes exactly as that converter (with our replacement rule) decodes it.
#pragma once

#include <cstddef>

namespace platform {

// Windows' replacement for an undecodable 932 sequence: KATAKANA MIDDLE DOT.
constexpr wchar_t kCp932Replacement = 0x30FB;

// Decodes [text, text + n) into `out` until the text ends or `capacity`
// characters are written; `*read` gets the bytes consumed (whole characters
// only). A bad sequence becomes one replacement character: a lead byte with a
// trail byte of the valid range drops both, any other bad byte only itself.
size_t cp932_decode(const char* text, size_t n, wchar_t* out, size_t capacity, size_t* read);
// The number of characters cp932_decode makes of the whole text.
size_t cp932_count(const char* text, size_t n);

// Builds the decoding table on a worker thread while the program starts (it
// takes the system converter some thousands of conversions); a decode that
// needs it first waits for the worker. Later calls do nothing.
void prepare_cp932_decoding_early();

}  // namespace platform
