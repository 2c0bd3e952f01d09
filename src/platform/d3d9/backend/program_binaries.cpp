/*
 * Keeps linked GL programs on disk, one file per combination of driver, vertex source and pixel
 * source. The file's name comes from one hash of those three strings, and a second hash inside it
 * guards against name collisions and changed bytes. load reads the file back, checks it step by
 * step and hands it to GL; a file that fails a check or that GL refuses is deleted, so the caller
 * compiles again and store can write a new one. Both need a current GL context, and both do
 * nothing when the folder is empty.
 */
#include "platform/d3d9/backend/program_binaries.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/special_folders.h"
#include "platform/d3d9/backend/diagnostics.h"

namespace platform::d3d9 {

namespace {

namespace fs = std::filesystem;

// File layout: magic, the binary's format (u32), the check (u64: the sources'
// check mixed with a hash of the binary), the binary's length (u32), all
// little-endian, then the binary.
constexpr char kMagic[8] = {'O', 'S', 'G', 'L', 'P', 'R', 'G', '1'};
// 24 bytes: the magic at 0, the format at 8, the check at 12, the length at 20 and the binary from
// 24 on. load reads at these fixed offsets, so a change of layout must be made there and in store
// alike.
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 8 + 4;
// No fixed-function program's binary comes near this.
constexpr uint32_t kLargestBinary = 16u << 20;

// FNV-1a over the driver and both sources, from `basis`.
uint64_t hash_of(uint64_t basis, const std::string& driver, const std::string& vertex_source,
                 const std::string& pixel_source) {
  uint64_t h = basis;
  auto mix = [&h](const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    // Without the end mark, the parts "ab", "c" and "a", "bc" would run together into the same
    // hash.
    h = (h ^ 0xFFu) * 1099511628211ull;  // ends each part
  };
  mix(driver);
  mix(vertex_source);
  mix(pixel_source);
  return h;
}

// Appends the lowest `bytes` bytes of value, low byte first: 0x0102 in 4 bytes becomes 02 01 00
// 00.
void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// FNV-1a over a stored binary: bytes changed on disk are never handed to the
// driver, whatever checks of its own it makes.
uint64_t binary_hash(const uint8_t* bytes, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

uint64_t get(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  // The cast comes before the shift because the eight-byte check shifts by up to 56 bits, more
  // than an int holds.
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

std::string program_binaries_t::user_folder() { return platform::cache_folder() + "/KestimarWorks/gl-programs"; }

program_binaries_t::program_binaries_t(std::string folder, std::string driver)
    : folder_(std::move(folder)), driver_(std::move(driver)) {}

std::string program_binaries_t::file_for(const std::string& vertex_source,
                                         const std::string& pixel_source) const {
  // 16 hex digits, ".bin" and the end zero take 21 of the 32 characters.
  char name[32];
  std::snprintf(
      name, sizeof name, "%016llx.bin",
      static_cast<unsigned long long>(hash_of(1469598103934665603ull, driver_, vertex_source, pixel_source)));
  return folder_ + "/" + name;
}

uint64_t program_binaries_t::check_of(const std::string& vertex_source,
                                      const std::string& pixel_source) const {
  // A second hash from another basis: a file found under a colliding name
  // is not taken for these sources.
  return hash_of(0x84222325cbf29ce4ull, driver_, vertex_source, pixel_source);
}

uint32_t program_binaries_t::load(const std::string& vertex_source, const std::string& pixel_source) {
  if (!active()) return 0;
  const std::string path = file_for(vertex_source, pixel_source);
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is the ordinary case of nothing stored yet, so it is neither
  // logged nor removed.
  if (!in) return 0;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const char* problem = nullptr;
  uint32_t format = 0, length = 0;
  // The size is tested first, so that the magic and the header fields are read only from bytes
  // that exist.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    problem = "not a stored program";
  } else {
    format = static_cast<uint32_t>(get(&bytes[8], 4));
    length = static_cast<uint32_t>(get(&bytes[20], 4));
    // The size must match exactly: a length field of 1000 needs a file of 1024 bytes. This also
    // keeps the hash below within the vector.
    if (length == 0 || length > kLargestBinary || bytes.size() != kHeaderSize + length)
      problem = "cut short or too long";
    else if (get(&bytes[12], 8) != (check_of(vertex_source, pixel_source) ^ binary_hash(&bytes[kHeaderSize], length)))
      problem = "stored for other sources or changed";
  }
  GLuint program = 0;
  if (!problem) {
    program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + kHeaderSize, static_cast<GLsizei>(length));
    GLint ok = GL_FALSE;
    // GL reports a refused binary through the link status, for example when the driver no longer
    // accepts that format.
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
      problem = "refused by the driver";
    }
  }
  if (problem) {
    diagnostic("d3d9: stored program %s %s; it is compiled again", path.c_str(), problem);
    // Removing is best effort; a failure is ignored, since the caller gets 0 and compiles either
    // way.
    std::error_code ignored;
    fs::remove(path, ignored);
    return 0;
  }
  ++loaded_;
  return program;
}

void program_binaries_t::store(uint32_t program, const std::string& vertex_source,
                               const std::string& pixel_source) {
  if (!active() || !program) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  // A length of 0 means that the driver offers no binary for this program. The upper limit is the
  // one load applies, so nothing is stored that it would reject.
  if (length <= 0 || static_cast<uint32_t>(length) > kLargestBinary) return;
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  std::vector<uint8_t> binary(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return;
  put(bytes, format, 4);
  // The hash covers the bytes actually written, not the length asked for, because load hashes just
  // what the file holds.
  put(bytes, check_of(vertex_source, pixel_source) ^ binary_hash(binary.data(), static_cast<size_t>(written)), 8);
  put(bytes, static_cast<uint32_t>(written), 4);
  bytes.insert(bytes.end(), binary.begin(), binary.begin() + written);

  std::error_code error;
  // The error is not tested here: if the folder is missing, opening the file below fails and is
  // reported there.
  fs::create_directories(folder_, error);
  const std::string path = file_for(vertex_source, pixel_source);
  // Written aside and renamed over: a reader meets a whole file or none.
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so a full disk shows in the stream's state before the file
    // is renamed into place.
    out.close();
    if (!out) {
      diagnostic("d3d9: program binary not stored in %s", folder_.c_str());
      fs::remove(temp, error);
      return;
    }
  }
  fs::rename(temp, path, error);
  if (error) {
    diagnostic("d3d9: program binary not stored as %s: %s", path.c_str(), error.message().c_str());
    fs::remove(temp, error);
    return;
  }
  ++stored_;
}

}  // namespace platform::d3d9
