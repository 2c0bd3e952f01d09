// SHA-256, used to check downloaded files against the digest their server
// announced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class sha256_t {
 public:
  sha256_t();
  void update(const void* data, size_t size);
  // Finishes the digest; the object must be reset before further use.
  std::array<uint8_t, 32> finish();
  void reset();

 private:
  void block(const uint8_t* data);

  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t total_ = 0;
};

// Lower-case hexadecimal digest of the bytes.
std::string Sha256Hex(const void* data, size_t size);
std::string DigestHex(const std::array<uint8_t, 32>& digest);
