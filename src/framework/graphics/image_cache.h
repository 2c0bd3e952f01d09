// The image loader of the texture loaders: the bytes of an image file, through
// a memory-bounded cache of decoded images re-encoded as BMP files when asked,
// so that textures dropped and loaded again skip the read and the decode.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/local_heap.h"
#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9types.h"

// A cached image: the BMP re-encoding and the pixel format of the file it
// stands for (the BMP's own format says only how its pixels are stored).
struct cached_image_t {
  std::vector<uint8_t> bmp;
  D3DFORMAT source_format = D3DFMT_UNKNOWN;
};

// The bytes of one image: either the file as read, or a cached BMP image that
// the holder keeps alive even when the cache drops it meanwhile.
class image_bytes_t {
 public:
  image_bytes_t() = default;
  image_bytes_t(local_block_t<uint8_t> file, DWORD size) : file_(std::move(file)), size_(file_ ? size : 0) {}
  image_bytes_t(std::shared_ptr<const cached_image_t> cached)
      : cached_(std::move(cached)), size_(static_cast<DWORD>(cached_->bmp.size())) {}

  const uint8_t* data() const { return cached_ ? cached_->bmp.data() : file_.get(); }
  DWORD size() const { return size_; }
  explicit operator bool() const { return data() != nullptr; }
  bool from_cache() const { return cached_ != nullptr; }
  // The format to make textures of these bytes in when none is asked for:
  // the source file's for a cached image, 0 (read it from the bytes) for the
  // file as read. Through it a picture gets the same texture format with the
  // cache on and off.
  D3DFORMAT source_format() const { return cached_ ? cached_->source_format : D3DFMT_UNKNOWN; }

 private:
  local_block_t<uint8_t> file_;
  std::shared_ptr<const cached_image_t> cached_;
  DWORD size_ = 0;
};

// True when the texture loaders should pass the cache flag: the
// "EnableImageCache" setting (graphics_settings.h) is on and the cache is not
// suspended.
bool ImageCacheActive();

// With `through_cache`, the cached load (BMP re-encoding, kept by lower-case
// path); otherwise the whole file. An empty holder when the file is missing.
image_bytes_t LoadImageBytes(const char* path, bool through_cache);

// A BMP file of the pixels of an image in any format the image reader decodes,
// with the image's own pixel format; false (and `out` untouched) when it
// cannot be decoded.
bool ConvertImageToBmp(const void* bytes, size_t size, cached_image_t* out);

// The scenario engine suspends the cache around some of its loads.
void SetImageCacheSuspended(bool suspended);
bool ImageCacheSuspended();
// Zeroes the counters, frees every cached image and empties the cache.
void ClearImageCache();
// Drops the image decoder state; the next conversion starts it again. (The
// decoder needs no system factory here; kept for the start-up and teardown
// order of the callers.)
void ReleaseImagingFactory();

// The budget rule: min(cap, physical / 8), at least 128 MiB; the cap is
// 512 MiB with at least 2.5 GiB of address space, else 256 MiB.
int32_t ComputeImageCacheBudget(uint64_t address_space, uint64_t physical_memory);

struct image_cache_stats_t {
  uint32_t lookups;
  uint32_t hits;
  int32_t total_bytes;
  int32_t budget;
  size_t entries;
};
image_cache_stats_t ImageCacheStats();
// Replaces the budget (tests and the settings code that change what is cached).
void SetImageCacheBudget(int32_t budget);
