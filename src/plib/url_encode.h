// Percent-encoding of code page 932 byte text for query strings and form
// bodies, and its reverse.
#pragma once

#include <cstddef>
#include <string>

// Reserved characters, blanks, control characters and bytes from 0x80 on
// become "%XX" (upper-case hex); a double-byte character becomes two escapes.
std::string UrlEncode(const char* text);
// The same into output: at most maximum - 1 characters when maximum is not 0
// (the caller's buffer must otherwise hold the whole result). Returns output.
char* UrlEncode(const char* text, char* output, size_t maximum);
// "%XX" becomes the byte XX; a "%" without two hex digits after it is copied
// as it is. Never reads past the terminator.
std::string UrlDecode(const char* text);
// The same into output, at most 1,023 characters. Returns output.
char* UrlDecode(const char* text, char* output);
