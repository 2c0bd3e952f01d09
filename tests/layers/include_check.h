// The include check: every #include of every file of every library, resolved
// as the compiler resolves it, against what the library may include.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace include_check {

// One library as the build declares it (cmake/ostrawen_library.cmake writes
// the manifest). Folders are relative to the source folder, root/src.
struct library_t {
  std::string name;
  std::string dir;                    // its folder
  std::vector<std::string> depends;   // what it names in DEPENDS
  std::vector<std::string> closure;   // itself and all it depends on, directly or not
  std::vector<std::string> backends;  // layers whose backend/ it may include
  std::vector<std::string> foreign;   // paths under its folder it does not own
};

struct manifest_t {
  std::filesystem::path root;  // the repository: the sources are root/src
  std::vector<library_t> libraries;
};

// Reads a manifest: a "root PATH" line, then per library "library NAME" and
// its "dir", "depends", "closure", "backends" and "foreign" lines, each a key
// and values separated by spaces. Nothing and a message on a malformed one.
std::optional<manifest_t> read_manifest(std::istream& in, std::string& error);

struct report_t {
  // Every forbidden include, as "file:line: message" with the file relative
  // to the root, in the order of the libraries, their files and lines, each
  // library's followed by the DEPENDS entries whose headers it never
  // includes ("CMakeLists.txt: ...").
  std::vector<std::string> findings;
  size_t files = 0;     // the files read
  size_t includes = 0;  // the includes resolved to a file under the root
};

// Reads every source and header of every library. A header found neither
// beside the including file nor under src/ (the system's, a package's, one
// the build makes) is left alone.
report_t check(const manifest_t& manifest);

}  // namespace include_check
