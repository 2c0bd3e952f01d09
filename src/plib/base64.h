// Base64 as the online requests carry it: the standard alphabet, a CR LF
// after every 76 characters written, "=" padding, and optionally "+" and "/"
// escaped for use inside a URL query.
#pragma once

#include <cstddef>
#include <string>

// Returns the Base64 text of length bytes.
std::string Base64Encode(const void* data, size_t length, bool url_escape);
// The same, copied into output, which must hold Base64EncodedSize() bytes;
// returns output.
char* Base64Encode(const void* data, size_t length, char* output, bool url_escape);
// Characters (and terminator) the encoding of length bytes needs at most.
size_t Base64EncodedSize(size_t length, bool url_escape);
