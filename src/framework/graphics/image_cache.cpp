#include "framework/graphics/image_cache.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"
#include "platform/base/mbcs.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/clock.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/module_info.h"

namespace {

// Decoded images go last at teardown, after the textures made from them.
const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kImageCache, 0, nullptr, nullptr, [] {
                                  ClearImageCache();
                                  ReleaseImagingFactory();
                                }});

// 32-bit FNV-1a of the key's bytes.
struct fnv1a_t {
  size_t operator()(const std::string& key) const {
    uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : key) {
      hash ^= c;
      hash *= 16777619u;
    }
    return hash;
  }
};

struct cache_entry_t {
  std::shared_ptr<const cached_image_t> image;
  double last_use;
};

struct image_cache_t {
  std::unordered_map<std::string, cache_entry_t, fnv1a_t> entries;
  int32_t total = 0;
  int32_t budget = 0;
  uint32_t lookups = 0;
  uint32_t hits = 0;
  bool suspended = false;
};

image_cache_t& cache() {
  static image_cache_t instance = [] {
    image_cache_t c;
    // A 64-bit process always has more than 2.5 GiB of address space.
    c.budget = ComputeImageCacheBudget(UINT64_MAX, GetPhysicalMemorySize());
    return c;
  }();
  return instance;
}

// ASCII letters lowered; the trail bytes of double-byte characters are kept,
// so distinct names never meet under one key.
std::string lower_key(const char* path) {
  std::string key(path ? path : "");
  for (size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (IsDBCSLeadByteEx(932, c) && i + 1 < key.size()) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') key[i] = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

int32_t image_size(const cached_image_t& image) {
  return static_cast<int32_t>(std::min<size_t>(image.bmp.size(), INT32_MAX));
}

// Drops least recently used entries until `size` more bytes fit the budget.
void make_room(image_cache_t& c, int32_t size) {
  while (static_cast<int64_t>(c.total) + size > c.budget) {
    if (c.entries.empty()) {
      c.total = 0;
      return;
    }
    auto oldest = std::min_element(c.entries.begin(), c.entries.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    c.total -= image_size(*oldest->second.image);
    c.entries.erase(oldest);
  }
}

}  // namespace

int32_t ComputeImageCacheBudget(uint64_t address_space, uint64_t physical_memory) {
  constexpr int64_t kMiB = 1024 * 1024;
  const int64_t cap = address_space >= 2684354560ull ? 512 * kMiB : 256 * kMiB;
  const int64_t eighth = static_cast<int64_t>(std::min<uint64_t>(physical_memory / 8, INT32_MAX));
  return static_cast<int32_t>(std::max(std::min(cap, eighth), 128 * kMiB));
}

bool ImageCacheActive() { return EnableImageCache != 0 && !ImageCacheSuspended(); }

void SetImageCacheSuspended(bool suspended) { cache().suspended = suspended; }
bool ImageCacheSuspended() { return cache().suspended; }

void ClearImageCache() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  image_cache_t& c = cache();
  c.lookups = 0;
  c.hits = 0;
  c.entries.clear();
  c.total = 0;
}

void ReleaseImagingFactory() {
  // stb_image keeps no state between decodes: nothing to release.
}

image_cache_stats_t ImageCacheStats() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  const image_cache_t& c = cache();
  return {c.lookups, c.hits, c.total, c.budget, c.entries.size()};
}

void SetImageCacheBudget(int32_t budget) {
  critical_section_t::scoped_t lock(D3DResourceLock());
  cache().budget = budget;
}

bool ConvertImageToBmp(const void* bytes, size_t size, cached_image_t* out) {
  // Pictures only: DDS files keep their own (often compressed) formats and
  // float pictures would lose their range in a BMP file; the layer refuses
  // those. Opaque colour pictures stay 24-bit; the rest keep every alpha value.
  // The BMP holds the 8-bit pixels the texture loaders get from the file
  // itself, so a texture made from it in the file's format matches one made
  // from the file.
  if (!bytes || size == 0 || size > UINT32_MAX) return false;
  ID3DXBuffer* raw = nullptr;
  D3DXIMAGE_INFO source{};
  if (FAILED(D3DXSavePictureToBitmapInMemory(&raw, bytes, static_cast<UINT>(size), &source))) return false;
  const auto* begin = static_cast<const uint8_t*>(raw->GetBufferPointer());
  out->bmp.assign(begin, begin + raw->GetBufferSize());
  out->source_format = source.Format;
  raw->Release();
  return true;
}

image_bytes_t LoadImageBytes(const char* path, bool through_cache) {
  if (!through_cache) {
    DWORD size = 0;
    void* block = LoadFile(path, &size);
    return image_bytes_t(local_block_t<uint8_t>(static_cast<uint8_t*>(block)), size);
  }
  critical_section_t::scoped_t lock(D3DResourceLock());
  image_cache_t& c = cache();
  std::string key = lower_key(path);
  ++c.lookups;
  if (auto hit = c.entries.find(key); hit != c.entries.end()) {
    ++c.hits;
    hit->second.last_use = GetMonotonicTime();
    return image_bytes_t(hit->second.image);
  }
  DWORD size = 0;
  local_block_t<uint8_t> file(static_cast<uint8_t*>(LoadFile(path, &size)));
  if (!file) return image_bytes_t();
  cached_image_t converted;
  if (!ConvertImageToBmp(file.get(), size, &converted)) return image_bytes_t(std::move(file), size);
  auto image = std::make_shared<const cached_image_t>(std::move(converted));
  const int32_t size_held = image_size(*image);
  make_room(c, size_held);
  c.entries[std::move(key)] = {image, GetMonotonicTime()};
  c.total += size_held;
  return image_bytes_t(std::move(image));
}
