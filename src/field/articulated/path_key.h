// Path forms of the articulated caches: canonical upper-cased paths (Shift-JIS
// aware) and the keys shortened against the articulated and base folders.
#pragma once

#include <string>
#include <string_view>

namespace articulated {

// ASCII letters upper-cased; the second byte of a double-byte character is
// left alone.
std::string UpperSjis(std::string_view text);
// '/' becomes '\', "." and "name\.." parts are dropped, then upper-cased.
std::string CanonicalPath(std::string_view path);
// True for "\x", "/x" and "C:..." paths.
bool IsAbsolutePath(std::string_view path);
// The rest of a canonical path after the articulated folder, else after the
// base folder, else the whole path.
std::string ShortKey(const std::string& canonical);

}  // namespace articulated
