// Linked fixed-function programs kept on disk as the driver's own program
// binaries, so that a later run links them without compiling GLSL: a
// driver's first compile in a process builds its whole built-in library,
// which the first frame would otherwise wait for.
#pragma once

#include <cstdint>
#include <string>

namespace platform::d3d9 {

class program_binaries_t {
 public:
  // A store in `folder` for the programs of the driver `driver` (its vendor,
  // renderer and version: a binary is only offered back to the driver that
  // made it). An empty folder makes an inactive store.
  program_binaries_t(std::string folder, std::string driver);

  // The store's folder in the user's cache folder ($XDG_CACHE_HOME when it
  // is an absolute path, else ~/.cache).
  static std::string user_folder();

  bool active() const { return !folder_.empty(); }
  // A new program made from the binary stored for these sources, or 0 when
  // none is stored or the driver refuses it (the file is then removed and
  // the refusal logged). Needs the context current.
  uint32_t load(const std::string& vertex_source, const std::string& pixel_source);
  // Stores the binary of `program`, linked from these sources with the
  // retrievable hint; a failure is logged and leaves no file.
  void store(uint32_t program, const std::string& vertex_source, const std::string& pixel_source);

  // Programs made from stored binaries and binaries stored (tests).
  uint64_t loaded() const { return loaded_; }
  uint64_t stored() const { return stored_; }
  // The file that holds the binary for these sources.
  std::string file_for(const std::string& vertex_source, const std::string& pixel_source) const;

 private:
  uint64_t check_of(const std::string& vertex_source, const std::string& pixel_source) const;

  std::string folder_;
  std::string driver_;
  uint64_t loaded_ = 0;
  uint64_t stored_ = 0;
};

}  // namespace platform::d3d9
