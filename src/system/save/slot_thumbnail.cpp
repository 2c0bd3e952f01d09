/*
 * Keeps a slot's picture as a bitmap file with an extra record between its headers and its pixels,
 * and reads it back as a texture. Saving goes from texture to in-memory bitmap, through
 * InsertThumbnailRecord, to the file; loading goes through ExtractThumbnailRecord to a texture and
 * a plain label. The record ties the file to one slot, so a file moved to another slot has to pass
 * RestampThumbnail before it loads there. A failed write deletes the file, which leaves the slot
 * without a picture. The text functions work on CP932 bytes and step over double-byte characters
 * whole.
 */
#include "system/save/slot_thumbnail.h"

#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/base/files.h"
#include "platform/base/mbcs.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/crc32.h"
#include "plib/file_load.h"
#include "plib/safe_save.h"
#include "system/save/save_slots.h"
#include "system/save/slot_layout.h"

namespace {

namespace L = plovik::layout;
namespace T = thumbnail_layout;

// Thumbnails are drawn with the mip filter off, so only the first level is
// ever sampled; smaller levels would only cost a rescale per load.
constexpr uint32_t kMipLevels = 1;

// The text cut to whole characters of at most 106 bytes.
std::string_view whole_characters(std::string_view text) {
  // Stops before the character that would pass the limit, so the text may end a byte short: one
  // single-byte and 53 double-byte characters make 107 bytes, and the cut falls at 105. A lead
  // byte with nothing after it is dropped too.
  size_t n = 0;
  while (n < text.size()) {
    const size_t width = IsCp932LeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + width > T::kTextBytes || n + width > text.size()) break;
    n += width;
  }
  return text.substr(0, n);
}

// Zeroing first gives bytes that no field covers a fixed value. The checksum goes in last, once
// the other fields are final.
void fill_record(uint8_t* record, int32_t slot, bool small, std::string_view text) {
  std::memset(record, 0, T::kRecordSize);
  L::write(record, T::kMagicField, T::kMagic);
  L::write(record, T::kSizeField, T::kRecordSize);
  L::write(record, T::kVersionField, T::kVersion);
  L::write(record, T::kSlotField, slot);
  L::write(record, T::kFlagsField, small ? 1u : 0u);
  L::write(record, T::kTextField, whole_characters(text));
  L::write(record, T::kCrcField, Crc32(record));
}

// The slot is part of the check, so an intact record under another slot's name is still refused.
// The caller must make sure that kRecordSize bytes are readable.
bool record_matches(const uint8_t* record, int32_t slot) {
  return L::read(record, T::kMagicField) == T::kMagic && L::read(record, T::kVersionField) == T::kVersion &&
         L::read(record, T::kSizeField) == T::kRecordSize && L::read(record, T::kSlotField) == slot &&
         L::read(record, T::kCrcField) == Crc32(record);
}

void make_writable(const wchar_t* path) { (void)path; }  // no read-only attribute to clear here

}  // namespace

std::vector<uint8_t> InsertThumbnailRecord(std::span<const uint8_t> bitmap, int32_t slot, bool small,
                                           std::string_view text) {
  // The length is tested before the pixel offset is read, because L::read gets a pointer and no
  // length.
  if (bitmap.size() <= T::kLeastBitmapSize) return {};
  const uint64_t offset = L::read(bitmap.data(), T::kPixelOffset);
  if (offset < T::kFileHeaderSize || offset > bitmap.size()) return {};
  std::vector<uint8_t> out;
  out.reserve(bitmap.size() + T::kRecordSize);
  out.insert(out.end(), bitmap.begin(), bitmap.begin() + static_cast<ptrdiff_t>(offset));
  out.resize(out.size() + T::kRecordSize);
  fill_record(out.data() + offset, slot, small, text);
  out.insert(out.end(), bitmap.begin() + static_cast<ptrdiff_t>(offset), bitmap.end());
  // The file is now headers and palette, record, pixels. Raising the stored offset by the record's
  // size lets a bitmap reader that follows it skip the record.
  L::write(out.data(), T::kPixelOffset, static_cast<uint32_t>(offset + T::kRecordSize));
  return out;
}

// Works from the header sizes, because the stored pixel offset already points past the record. An
// 8-bit bitmap adds 256 palette entries of four bytes, 1024 in all; a 24-bit one adds none. The
// result meets the place InsertThumbnailRecord used as long as the source bitmap's pixels directly
// follow its palette.
int64_t ThumbnailRecordOffset(std::span<const uint8_t> file) {
  if (file.size() <= T::kLeastBitmapSize) return -1;
  const uint64_t info = L::read(file.data(), T::kInfoSize);
  const uint16_t bits = L::read(file.data(), T::kBitCount);
  const uint64_t palette = bits <= 8 ? (uint64_t{1} << bits) * 4 : 0;
  const uint64_t offset = T::kFileHeaderSize + info + palette;
  if (offset + T::kRecordSize > file.size()) return -1;
  return static_cast<int64_t>(offset);
}

bool ExtractThumbnailRecord(std::span<const uint8_t> file, int32_t slot, thumbnail_contents_t& out) {
  // Reset first and filled only after the last check, so a false return leaves an empty result.
  out = thumbnail_contents_t{};
  const int64_t at = ThumbnailRecordOffset(file);
  if (at < 0) return false;
  const uint8_t* record = file.data() + at;
  if (!record_matches(record, slot)) return false;
  const uint32_t pixels = L::read(file.data(), T::kPixelOffset);
  if (pixels < T::kRecordSize) return false;
  out.text = std::string(L::read(record, T::kTextField));
  out.small = (L::read(record, T::kFlagsField) & 1u) != 0;
  out.bitmap.reserve(file.size() - T::kRecordSize);
  out.bitmap.insert(out.bitmap.end(), file.begin(), file.begin() + at);
  out.bitmap.insert(out.bitmap.end(), file.begin() + at + T::kRecordSize, file.end());
  // Undoes the shift made on insertion; the test against kRecordSize above keeps this subtraction
  // from wrapping.
  L::write(out.bitmap.data(), T::kPixelOffset, pixels - T::kRecordSize);
  return true;
}

int32_t SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small, std::string_view text) {
  const std::wstring path = SlotThumbnailPath(slot);
  make_writable(path.c_str());
  IDirect3DTexture9* source = texture ? texture->texture2d() : nullptr;
  ID3DXBuffer* buffer = nullptr;
  // The order matters: the encoder runs only with a real texture and a usable path. On failure the
  // old file goes as well, so the slot does not keep its previous picture.
  if (!source || path.empty() ||
      FAILED(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, source, nullptr))) {
    if (!path.empty()) DeleteFileW(path.c_str());
    return 2;
  }
  const std::span<const uint8_t> bitmap(static_cast<const uint8_t*>(buffer->GetBufferPointer()),
                                        buffer->GetBufferSize());
  const int32_t result = WriteThumbnailFile(path.c_str(), bitmap, slot, small, text);
  // The span only views the buffer's memory, so the release has to wait until the file is written.
  buffer->Release();
  return result;
}

int32_t WriteThumbnailFile(const wchar_t* path, std::span<const uint8_t> bitmap, int32_t slot, bool small,
                           std::string_view text) {
  if (!path || !*path) return 2;
  const std::vector<uint8_t> file = InsertThumbnailRecord(bitmap, slot, small, text);
  if (file.empty() || !SaveFileSafely(path, file.data(), static_cast<DWORD>(file.size()), false)) {
    DeleteFileW(path);
    return 2;
  }
  return 0;
}

// Crops to 16:9 by changing the recorded sizes alone. For 800 x 600 the limit is 800 * 720 / 1280
// = 450, so the height drops to 450, while 1280 x 720 stays as it is. The multiplication must come
// first, as 720 / 1280 is 0 in integers.
void LimitThumbnailHeight(D3DTexture* texture) {
  if (!texture) return;
  const int32_t limit = texture->source_width * 720 / 1280;
  if (texture->source_height > limit) texture->source_height = limit;
  const int32_t used = texture->used_width * 720 / 1280;
  if (texture->used_height > used) texture->used_height = used;
}

// Each output pointer may be null. On failure the texture is null and the text empty, but small
// keeps the value it had.
int32_t LoadSlotThumbnail(int32_t slot, D3DTexture** texture, bool* small, std::string* text) {
  if (texture) *texture = nullptr;
  if (text) text->clear();
  const std::wstring path = SlotThumbnailPath(slot);
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 1;
  loaded_file_t file = LoadFileOwned(path.c_str());
  thumbnail_contents_t contents;
  if (!file || !ExtractThumbnailRecord({file.data(), file.size()}, slot, contents)) return 1;
  D3DTexture* made = nullptr;
  const D3DFORMAT back = PresentParameters.BackBufferFormat;
  const bool sixteen = back == D3DFMT_R5G6B5 || back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5;
  const UINT size = static_cast<UINT>(contents.bitmap.size());
  if (g_D3DApp && g_D3DApp->device) {
    // Each try runs only when the one before made nothing: X1R5G5B5 first for a 16-bit back
    // buffer, then R8G8B8, then D3DFMT_UNKNOWN. Without a device none of them runs and the load
    // fails.
    if (sixteen) CreateD3DTextureFromMemory(contents.bitmap.data(), size, &made, D3DFMT_X1R5G5B5, kMipLevels);
    if (!made) CreateD3DTextureFromMemory(contents.bitmap.data(), size, &made, D3DFMT_R8G8B8, kMipLevels);
    if (!made) CreateD3DTextureFromMemory(contents.bitmap.data(), size, &made, D3DFMT_UNKNOWN, kMipLevels);
  }
  if (!made || !made->texture2d()) {
    if (made) made->Release();
    return 1;
  }
  LimitThumbnailHeight(made);
  if (small) *small = contents.small;
  if (text) *text = PlainLabelText(contents.text);
  // The reference passes to the caller; with nowhere to put it, it is given up here.
  if (texture)
    *texture = made;
  else
    made->Release();
  return 0;
}

bool DeleteSlotThumbnail(int32_t slot) {
  const std::wstring path = SlotThumbnailPath(slot);
  if (path.empty()) return false;
  make_writable(path.c_str());
  // A file that was already absent counts as deleted.
  return DeleteFileW(path.c_str()) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool RestampThumbnail(const wchar_t* path, int32_t slot, int32_t expected) {
  if (!path || !*path) return false;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
  loaded_file_t file = LoadFileOwned(path);
  if (!file || file.size() <= T::kLeastBitmapSize) return false;
  const int64_t at = ThumbnailRecordOffset({file.data(), file.size()});
  // The record must still name the old slot: a file copied from slot 3 to slot 7 comes with
  // expected 3 and slot 7.
  if (at < 0 || !record_matches(file.data() + at, expected)) {
    DeleteFileW(path);
    return true;
  }
  uint8_t* record = file.data() + at;
  L::write(record, T::kSlotField, slot);
  // Must follow the slot change, since record_matches compares the stored checksum with the
  // record's present contents.
  L::write(record, T::kCrcField, Crc32(record));
  if (!SaveFileSafely(path, file.data(), file.size(), true)) DeleteFileW(path);
  return true;
}

// Shift-JIS aware: a trail byte is never taken for a code character.
std::string StripRubyText(std::string_view text) {
  // Keeps the base of a {base/reading} group: "a{b/c}d" gives "abd". A closed group without a
  // slash vanishes whole, so "a{b}d" gives "ad".
  std::string out;
  size_t i = 0;
  auto width = [&](size_t at) { return IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1; };
  // The position of the next single-byte `c` from `from`, or npos.
  auto find = [&](char c, size_t from) {
    for (size_t k = from; k < text.size(); k += width(k))
      if (text[k] == c) return k;
    return std::string_view::npos;
  };
  while (i < text.size()) {
    if (text[i] != '{') {
      const size_t w = std::min<size_t>(width(i), text.size() - i);
      out.append(text.substr(i, w));
      i += w;
      continue;
    }
    const size_t close = find('}', i + 1);
    const size_t slash = find('/', i + 1);
    if (close == std::string_view::npos) {
      // With no closing brace but a slash, the base is kept and everything from the slash on is
      // lost.
      if (slash != std::string_view::npos) {
        out.append(text.substr(i + 1, slash - i - 1));
        return out;
      }
      ++i;  // only the "{" goes
      continue;
    }
    // A slash beyond the closing brace is not this group's: "{x}a/b" gives "a/b".
    if (slash != std::string_view::npos && slash < close) out.append(text.substr(i + 1, slash - i - 1));
    i = close + 1;
  }
  return out;
}

// "a[b]c" gives "ac", and an unclosed bracket drops the rest of the text. Stepping by character
// matters here: the long vowel mark is 81 5B in CP932, and 5B alone is "[".
std::string StripBracketCodes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '[') {
      size_t k = i + 1;
      while (k < text.size() && text[k] != ']')
        k += IsCp932LeadByte(static_cast<unsigned char>(text[k])) ? 2 : 1;
      if (k >= text.size()) return out;
      i = k + 1;
      continue;
    }
    const size_t w =
        std::min<size_t>(IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1, text.size() - i);
    out.append(text.substr(i, w));
    i += w;
  }
  return out;
}

std::string StripLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // The width is clipped to the bytes left, so a lone lead byte at the end is copied as one
    // byte.
    const size_t w =
        std::min<size_t>(IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1, text.size() - i);
    if (w == 2 || (text[i] != '\r' && text[i] != '\n')) out.append(text.substr(i, w));
    i += w;
  }
  return out;
}

// Ruby goes first, so a bracket code inside a base is exposed and then removed: "{[b]x/y}" becomes
// "[b]x", then "x".
std::string PlainLabelText(std::string_view text) {
  return StripLineBreaks(StripBracketCodes(StripRubyText(text)));
}
