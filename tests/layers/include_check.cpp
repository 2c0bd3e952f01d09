// The include check: the manifest reader, the resolution of an include and
// the rules a resolved header is held to.
#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace include_check {

namespace fs = std::filesystem;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Whether a path relative to the source folder lies in (or is) a folder.
bool inside(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

bool is_source(const fs::path& file) {
  static const std::set<std::string> kExtensions = {".c",  ".cc",  ".cpp", ".cxx", ".h",
                                                    ".hh", ".hpp", ".inc", ".inl", ".ipp"};
  return kExtensions.count(file.extension().string()) != 0;
}

struct include_t {
  int line = 0;
  std::string spelling;  // between the quotes or the angle brackets
  bool quoted = false;
};

// The #include lines of a file whose header is written out (not one named by
// a macro). Comments are not followed: a directive in a block comment counts.
std::vector<include_t> includes_of(const fs::path& file) {
  std::vector<include_t> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text[at] != '#') continue;
    at = text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || text.compare(at, 7, "include") != 0) continue;
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (text[at] != '"' && text[at] != '<')) continue;
    const char close = text[at] == '"' ? '"' : '>';
    const size_t end = text.find(close, at + 1);
    if (end == std::string::npos) continue;
    found.push_back({line, text.substr(at + 1, end - at - 1), close == '"'});
  }
  return found;
}

class checker_t {
 public:
  explicit checker_t(const manifest_t& manifest)
      : manifest_(manifest), root_(manifest.root.lexically_normal()), src_(root_ / "src") {}

  report_t run() {
    for (const library_t& library : manifest_.libraries) check_library(library);
    return std::move(report_);
  }

 private:
  const library_t* find(const std::string& name) const {
    for (const library_t& library : manifest_.libraries)
      if (library.name == name) return &library;
    return nullptr;
  }

  // The library that owns a file (relative to src/): the one with the
  // deepest folder holding it, unless the file lies in one of its foreign
  // paths that no library owns (a skipped one).
  const library_t* owner(const std::string& path) const {
    const library_t* best = nullptr;
    for (const library_t& library : manifest_.libraries)
      if (inside(path, library.dir) && (!best || library.dir.size() > best->dir.size())) best = &library;
    if (best)
      for (const std::string& foreign : best->foreign)
        if (inside(path, foreign)) return nullptr;
    return best;
  }

  bool owns(const library_t& library, const std::string& path) const { return owner(path) == &library; }

  void check_library(const library_t& library) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator it(src_ / library.dir, error), end;
    if (error) {
      report_.findings.push_back("CMakeLists.txt: " + library.name + "'s folder src/" + library.dir +
                                 " cannot be read: " + error.message());
      return;
    }
    for (; it != end; it.increment(error)) {
      if (error) break;
      const std::string path = it->path().lexically_relative(src_).generic_string();
      if (!owns(library, path)) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && is_source(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::set<std::string> used;
    for (const fs::path& file : files) check_file(library, file, used);
    for (const std::string& dependency : library.depends)
      if (!used.count(dependency))
        report_.findings.push_back("CMakeLists.txt: " + library.name + " names " + dependency +
                                   " in DEPENDS but includes none of its headers");
  }

  // Where the compiler finds a header: the quoted form first beside the
  // including file, then either form in the library's include folder, which
  // mirrors src/. A header there that the folder hides counts as found, so
  // that it is reported rather than passed over. Nothing when it is not
  // under src/ at all (the system's or a package's); climbs is set when the
  // spelling leaves the include folder upward, where other libraries'
  // folders lie.
  std::optional<fs::path> resolve(const fs::path& file, const include_t& include, bool& climbs) const {
    if (include.quoted) {
      const fs::path beside = (file.parent_path() / include.spelling).lexically_normal();
      if (fs::is_regular_file(beside)) return beside;
    }
    const fs::path spelled = fs::path(include.spelling).lexically_normal();
    if (spelled.is_absolute()) return fs::is_regular_file(spelled) ? std::optional(spelled) : std::nullopt;
    if (!spelled.empty() && *spelled.begin() == "..") {
      climbs = true;
      return std::nullopt;
    }
    const fs::path in_view = src_ / spelled;
    if (fs::is_regular_file(in_view)) return in_view;
    return std::nullopt;
  }

  void check_file(const library_t& library, const fs::path& file, std::set<std::string>& used) {
    ++report_.files;
    const std::string place = file.lexically_relative(root_).generic_string() + ":";
    for (const include_t& include : includes_of(file)) {
      const std::string written =
          include.quoted ? "\"" + include.spelling + "\"" : "<" + include.spelling + ">";
      const std::string at = place + std::to_string(include.line) + ": " + library.name + " includes ";
      bool climbs = false;
      const std::optional<fs::path> header = resolve(file, include, climbs);
      if (climbs) {
        report_.findings.push_back(at + written + ", which climbs out of its include folder");
        continue;
      }
      if (!header) continue;
      ++report_.includes;
      const std::string path = header->lexically_relative(src_).generic_string();
      const std::string as_written = path == include.spelling ? "" : " (written " + written + ")";
      if (path.empty() || path.compare(0, 2, "..") == 0) {
        report_.findings.push_back(at + header->lexically_relative(root_).generic_string() +
                                   ", which is outside src/" + as_written);
        continue;
      }
      const library_t* other = owner(path);
      if (other) used.insert(other->name);
      if (other == &library) continue;
      if (inside(library.dir, "platform") && !inside(path, "platform")) {
        report_.findings.push_back(at + path + " of " + (other ? other->name : "the game") +
                                   ", which it does not depend on (platform code includes no game header)" +
                                   as_written);
      } else if (!other) {
        report_.findings.push_back(at + path + ", which belongs to no library" + as_written);
      } else if (inside(path, other->dir + "/backend") && !contains(library.backends, other->name)) {
        report_.findings.push_back(at + path + " of the backend of " + other->name +
                                   ", which only that layer and a layer naming it in BACKENDS may include" +
                                   as_written);
      } else if (!contains(library.closure, other->name)) {
        report_.findings.push_back(at + path + " of " + other->name + ", which it does not depend on" +
                                   as_written);
      } else if (!contains(library.depends, other->name)) {
        report_.findings.push_back(at + path + " of " + other->name +
                                   ", which it does not depend on directly (only through " +
                                   through(library, *other) + "): name it in DEPENDS" + as_written);
      }
    }
  }

  // The first library a library names in DEPENDS that depends on another.
  std::string through(const library_t& library, const library_t& other) const {
    for (const std::string& name : library.depends)
      if (const library_t* dependency = find(name); dependency && contains(dependency->closure, other.name))
        return name;
    return "?";
  }

  const manifest_t& manifest_;
  const fs::path root_;
  const fs::path src_;
  report_t report_;
};

}  // namespace

std::optional<manifest_t> read_manifest(std::istream& in, std::string& error) {
  manifest_t manifest;
  std::string text;
  int line = 0;
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, text)) {
    ++line;
    std::istringstream fields(text);
    std::string key;
    if (!(fields >> key) || key[0] == '#') continue;
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    if (key == "root") {
      // The rest of the line: a folder's name may hold spaces.
      const size_t start = text.find_first_not_of(" \t", text.find("root") + 4);
      if (start == std::string::npos) return fail("root names no folder");
      manifest.root = text.substr(start);
      continue;
    }
    if (key == "library") {
      if (values.size() != 1) return fail("library takes one name");
      manifest.libraries.push_back({});
      manifest.libraries.back().name = values[0];
      continue;
    }
    if (manifest.libraries.empty()) return fail(key + " before the first library");
    library_t& library = manifest.libraries.back();
    if (key == "dir") {
      if (values.size() != 1) return fail("dir takes one folder");
      library.dir = values[0];
    } else if (key == "depends") {
      library.depends = values;
    } else if (key == "closure") {
      library.closure = values;
    } else if (key == "backends") {
      library.backends = values;
    } else if (key == "foreign") {
      library.foreign = values;
    } else {
      return fail("unknown key " + key);
    }
  }
  if (manifest.root.empty()) return fail("no root");
  for (const library_t& library : manifest.libraries) {
    if (library.dir.empty()) return fail(library.name + " has no dir");
    for (const auto* list : {&library.depends, &library.closure, &library.backends})
      for (const std::string& name : *list) {
        const bool known = std::any_of(manifest.libraries.begin(), manifest.libraries.end(),
                                       [&](const library_t& other) { return other.name == name; });
        if (!known) return fail(library.name + " names " + name + ", which is no library");
      }
  }
  return manifest;
}

report_t check(const manifest_t& manifest) { return checker_t(manifest).run(); }

}  // namespace include_check
