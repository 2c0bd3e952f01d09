/*
 * Brings paths to one spelling so that they can be compared as plain strings. CanonicalPath
 * unifies the separators, resolves the dot parts and finishes with UpperSjis; ShortKey then strips
 * a known resource folder from a path already in that form. The scans in CanonicalPath and
 * UpperSjis step over a double-byte character as a unit, because its second byte can equal an
 * ASCII letter or '\'.
 */
#include "field/articulated/path_key.h"

#include <vector>

#include "plib/resource_path.h"

namespace articulated {

namespace {

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The folder (with its last '\') of the path the table gives for "_".
std::string folder_of(RESOURCE_FOLDER id) {
  const char* path = GetResourcePath(id, "_");
  if (!path) return {};
  std::string canonical = CanonicalPath(path);
  const size_t cut = canonical.find_last_of('\\');
  // The final '\' is kept so that a folder "A\B\" does not match a path under "A\BC\".
  return cut == std::string::npos ? std::string() : canonical.substr(0, cut + 1);
}

}  // namespace

std::string UpperSjis(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (is_lead_byte(c) && i + 1 < out.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() > 1 && path[1] == ':');
}

std::string CanonicalPath(std::string_view path) {
  std::string text(path);
  // Separators first, minding double-byte characters whose second byte may be '\'.
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
      ++i;
    else if (text[i] == '/')
      text[i] = '\\';
  }
  const bool rooted = !text.empty() && text[0] == '\\';
  std::vector<std::string> parts;
  size_t start = rooted ? 1 : 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\\') {
      if (is_lead_byte(static_cast<unsigned char>(text[end])) && end + 1 < text.size()) ++end;
      ++end;
    }
    std::string part = text.substr(start, end - start);
    if (part == "..") {
      // With nothing left to remove, ".." is dropped from a rooted path and kept on a relative
      // one: "\..\x" gives "\X", "..\x" gives "..\X".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
    } else if (part != "." && !(part.empty() && end < text.size())) {
      // Doubled separators collapse, but an empty last part is kept, so "a\b\" keeps its trailing
      // '\'.
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out = rooted ? "\\" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return UpperSjis(out);
}

std::string ShortKey(const std::string& canonical) {
  for (RESOURCE_FOLDER id : {RESOURCE_FOLDER::ARTICULATED, RESOURCE_FOLDER::ANY}) {
    const std::string folder = folder_of(id);
    // A path equal to the folder itself is not shortened, so the key is not empty for it.
    if (!folder.empty() && canonical.size() > folder.size() &&
        canonical.compare(0, folder.size(), folder) == 0)
      return canonical.substr(folder.size());
  }
  return canonical;
}

}  // namespace articulated
