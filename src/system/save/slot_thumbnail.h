// Slot thumbnails: bitmap files carrying a check record ("DWSS") that names
// their slot, written from the snapshot picture and read back as textures;
// and the label text shown with them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class D3DTexture;

// The bitmap with the check record inserted at its pixel offset; empty when
// the bitmap is too short or its pixel offset lies outside it.
std::vector<uint8_t> InsertThumbnailRecord(std::span<const uint8_t> bitmap, int32_t slot, bool small,
                                           std::string_view text);

struct thumbnail_contents_t {
  std::vector<uint8_t> bitmap;  // the plain bitmap, record left out
  std::string text;             // the record's text as stored
  bool small = false;
};
// Checks a thumbnail file's record against the slot (magic, size, version,
// slot number, CRC-32) and takes it out; every offset is bounded by the
// bytes held. False when anything does not match.
bool ExtractThumbnailRecord(std::span<const uint8_t> file, int32_t slot, thumbnail_contents_t& out);
// The record's offset in a thumbnail file, or -1 when it does not fit.
int64_t ThumbnailRecordOffset(std::span<const uint8_t> file);

// Writes a bitmap file as the slot's thumbnail with its record; any failure
// deletes the file. 0 when written, 2 otherwise.
int32_t WriteThumbnailFile(const wchar_t* path, std::span<const uint8_t> bitmap, int32_t slot, bool small,
                           std::string_view text);
// 0 when the thumbnail was written, 2 otherwise (the old file is then gone).
int32_t SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small, std::string_view text);
// 0 with a new texture (one reference for the caller), 1 otherwise; the
// text and the small flag come from the record.
int32_t LoadSlotThumbnail(int32_t slot, D3DTexture** texture, bool* small, std::string* text);
bool DeleteSlotThumbnail(int32_t slot);
// Renames a thumbnail file's record from `expected` to `slot`; a file that
// fails its checks or cannot be written back is deleted (and that counts as
// done). False for an empty name, an unreadable or too short file.
bool RestampThumbnail(const wchar_t* path, int32_t slot, int32_t expected);

// Texture height limited to width x 720 / 1280.
void LimitThumbnailHeight(D3DTexture* texture);

// Label text without ruby readings, bracket codes and line breaks.
std::string PlainLabelText(std::string_view text);
std::string StripRubyText(std::string_view text);
std::string StripBracketCodes(std::string_view text);
std::string StripLineBreaks(std::string_view text);
