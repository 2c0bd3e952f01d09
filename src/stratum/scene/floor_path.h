// A floor path "folder\name" split into the folder of its files and their
// base name; the files are named in the map-mesh read folder.
#pragma once

#include <string>
#include <string_view>

namespace plovik::stratum {

struct floor_path_t {
  std::string folder;
  std::string name;
  // "folder\name", the start of every file name of the floor.
  std::string base() const { return folder + '\\' + name; }
};

// The folder is everything before the last backslash (its own trailing
// backslashes removed), the name the last component; a path without a
// backslash is both. A backslash that is the second byte of a code page 932
// character separates nothing.
floor_path_t split_floor_path(std::string_view path);

}  // namespace plovik::stratum
