/*
 * Turns the bytes of a packed archive into a checked list of entries, and inflates single files
 * out of it. read_index must come first: it bounds each header value before using it, inflates the
 * index and passes it to check_index, which walks all the records. parse_index repeats that walk
 * and relies on the checks having passed. inflate_entry then needs the data_base that read_index
 * stored, because record offsets count from there and not from the start of the file.
 */
#include "plib/archive_format.h"

#include <algorithm>
#include <cstring>

#include "platform/base/path_map.h"
#include "platform/base/text_codec.h"

namespace plovik::pak {

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t u64(const uint8_t* p) { return u32(p) | static_cast<uint64_t>(u32(p + 4)) << 32; }

// Deflate produces at most about 1032 bytes per packed byte; anything claiming
// more is damaged, and must not drive an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;
// With a 32-bit packed size the product cannot overflow 64 bits. The added term leaves room for
// tiny streams: 10 packed bytes may claim up to 11352.
uint64_t max_unpacked(uint64_t packed) { return packed * kMaxInflateRatio + kMaxInflateRatio; }

// The smallest record: 52 bytes and a one-character name with its zero.
constexpr size_t kMinEntrySize = kRecordSize + 2;

}  // namespace

file_header_t read_file_header(const uint8_t* bytes) {
  file_header_t h{};
  std::memcpy(h.magic, bytes, 4);
  h.index_offset = u16(bytes + 4);
  h.must_be_zero = u16(bytes + 10);
  return h;
}

index_header_t read_index_header(const uint8_t* bytes) {
  index_header_t h{};
  h.header_size = u32(bytes);
  h.top_count = u32(bytes + 8);
  h.unpacked_size = u32(bytes + 12);
  h.packed_size = u32(bytes + 16);
  return h;
}

// Fields are read at fixed byte offsets because the record is unpadded: the 64-bit creation time
// sits at 28, where a compiler would not place it in a plain struct.
record_t read_record(const uint8_t* bytes) {
  record_t r;
  r.offset = u64(bytes);
  r.size = u64(bytes + 8);
  r.packed_size = u64(bytes + 16);
  r.attributes = u32(bytes + 24);
  r.creation = u64(bytes + 28);
  r.last_access = u64(bytes + 36);
  r.last_write = u64(bytes + 44);
  return r;
}

bool memory_source_t::read_at(uint64_t offset, void* out, size_t count) {
  // Subtracting instead of adding offset and count keeps a huge offset from wrapping past the
  // test. With size 100 and offset 90, a count of 20 fails against the 10 bytes left.
  if (offset > size_ || count > size_ - offset) return false;
  // An empty read may come with null pointers, which memcpy does not allow even for zero bytes.
  if (count) std::memcpy(out, data_ + offset, count);
  return true;
}

// On failure the index may be partly filled, so the caller must not use it. The error text is
// written only on failure.
bool read_index(source_t& source, index_t* index, const char** error) {
  uint8_t header[kFileHeaderSize];
  if (!source.read_at(0, header, sizeof header)) {
    *error = "cannot read the file header";
    return false;
  }
  index->file_header = read_file_header(header);
  // Four bytes are compared, so the literal's own terminator must match the zero after "PAK".
  if (std::memcmp(index->file_header.magic, "PAK", 4) != 0) {
    *error = "not an archive";
    return false;
  }
  if (index->file_header.must_be_zero != 0) {
    *error = "unknown archive format";
    return false;
  }
  uint8_t index_header[kIndexHeaderSize];
  const uint64_t h = index->file_header.index_offset;
  if (!source.read_at(h, index_header, sizeof index_header)) {
    *error = "cannot read the index header";
    return false;
  }
  const index_header_t& ih = index->index_header = read_index_header(index_header);
  // The packed index starts where the header's own size field says, not at a fixed 24 bytes on.
  // The sum is 64-bit, so it cannot wrap.
  const uint64_t packed_at = h + ih.header_size;
  const uint64_t file_size = source.size();
  if (packed_at > file_size || ih.packed_size > file_size - packed_at) {
    *error = "index past the end of the file";
    return false;
  }
  // Both tests come before any allocation sized from the header. An unpacked size of 540, for
  // example, allows at most 10 top-level entries of 54 bytes.
  if (ih.unpacked_size > max_unpacked(ih.packed_size) || ih.top_count > ih.unpacked_size / kMinEntrySize) {
    *error = "index sizes out of range";
    return false;
  }
  // The test above keeps this within the file, so the subtraction that gives data_size below
  // cannot wrap.
  index->data_base = packed_at + ih.packed_size;

  std::vector<uint8_t> packed(ih.packed_size);
  if (!source.read_at(packed_at, packed.data(), packed.size())) {
    *error = "cannot read the index";
    return false;
  }
  // One spare byte shows a stream that holds more than the header says. The
  // buffer grows with the output, so a header that lies about the size costs
  // no more memory than the stream really inflates to.
  const size_t limit = static_cast<size_t>(ih.unpacked_size) + 1;
  std::vector<uint8_t>& out = index->unpacked;
  // For 1000 packed bytes this starts with 12096 bytes, or with the limit if that is smaller.
  out.resize(std::min<size_t>(limit, packed.size() * 8 + 4096));
  z_stream z{};
  // Negative window bits select raw deflate, with no zlib header or checksum, and a 32 KB window.
  if (inflateInit2(&z, -15) != Z_OK) {
    *error = "out of memory";
    return false;
  }
  z.next_in = packed.data();
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int result;
  for (;;) {
    result = inflate(&z, Z_FINISH);
    if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) break;
    // Output space left over means the input ran out, and a full buffer at the limit means the
    // stream is too long. Both leave the loop and fail the test after it.
    if (z.avail_out != 0 || out.size() >= limit) break;
    const size_t used = out.size();
    out.resize(std::min(limit, used * 2));
    // The resize may move the buffer, so next_out is set again from the count of bytes already
    // written.
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
  }
  const uint64_t produced = z.total_out;
  inflateEnd(&z);
  // The end mark alone is not enough: a stream of 5001 bytes under a header that says 5000 fits
  // the spare byte and ends cleanly, but its count differs.
  if (result != Z_STREAM_END || produced != ih.unpacked_size) {
    *error = "damaged index (its packed data does not inflate to its size)";
    return false;
  }
  out.resize(ih.unpacked_size);
  const uint64_t data_size = file_size - index->data_base;
  return check_index(index->unpacked.data(), index->unpacked.size(), ih.top_count, data_size, error);
}

bool check_index(const uint8_t* index, size_t size, uint32_t top_count, uint64_t data_size,
                 const char** error) {
  // Entries still to read at each open level; the walk is iterative so that
  // nesting cannot exhaust the stack.
  std::vector<uint32_t> remaining;
  remaining.reserve(16);
  if (top_count > size / kMinEntrySize) {
    *error = "damaged index (top-level count past the end of the index)";
    return false;
  }
  remaining.push_back(top_count);
  size_t pos = 0;
  while (!remaining.empty()) {
    // A finished level is dropped and its parent goes on. Two top entries, the first a folder with
    // one child, take the stack through 2; 1,1; 1,0; 1; 0.
    if (remaining.back() == 0) {
      remaining.pop_back();
      continue;
    }
    --remaining.back();
    // pos moves only over bytes already found to exist, so it cannot pass size and the subtraction
    // cannot wrap.
    if (size - pos < kRecordSize) {
      *error = "damaged index (entry past the end of the index)";
      return false;
    }
    const record_t record = read_record(index + pos);
    pos += kRecordSize;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(index + pos, 0, size - pos));
    if (!zero) {
      *error = "damaged index (name past the end of the index)";
      return false;
    }
    // Refusing empty names is what makes 54 bytes the true minimum that the count tests divide by.
    if (zero == index + pos) {
      *error = "damaged index (empty name)";
      return false;
    }
    pos = static_cast<size_t>(zero - index) + 1;
    if (record.is_folder()) {
      if (record.child_count() > (size - pos) / kMinEntrySize) {
        *error = "damaged index (child count past the end of the index)";
        return false;
      }
      // The stack size is the level of this entry, with 1 for the top. A folder at level 128 is
      // accepted and one at level 129 is refused, even if it has no children.
      if (remaining.size() > kMaxFolderDepth) {
        *error = "damaged index (folders nested too deep)";
        return false;
      }
      remaining.push_back(record.child_count());
    } else {
      if (record.offset > data_size || record.packed() > data_size - record.offset) {
        *error = "damaged index (entry data past the end of the file)";
        return false;
      }
      // The field has 64 bits, but inflate_entry counts output in 32, so larger sizes are refused
      // here.
      if (record.size > UINT32_MAX || record.size > max_unpacked(record.packed())) {
        *error = "damaged index (entry size out of range)";
        return false;
      }
    }
  }
  return true;
}

// Each folder comes directly before its children, so a reader can rebuild the tree from the child
// counts alone. Input that ends early gives the entries read so far.
std::vector<entry_t> parse_index(const uint8_t* index, size_t size, uint32_t top_count) {
  std::vector<entry_t> entries;
  std::vector<uint32_t> remaining{top_count};
  size_t pos = 0;
  while (!remaining.empty()) {
    if (remaining.back() == 0) {
      remaining.pop_back();
      continue;
    }
    --remaining.back();
    if (size - pos < kRecordSize) break;  // unchecked input: stop rather than read past it
    entry_t entry;
    entry.record = read_record(index + pos);
    pos += kRecordSize;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(index + pos, 0, size - pos));
    if (!zero) break;
    const auto length = static_cast<size_t>(zero - (index + pos));
    entry.key = make_key(std::string_view(reinterpret_cast<const char*>(index + pos), length));
    pos += length + 1;
    if (entry.record.is_folder()) remaining.push_back(entry.record.child_count());
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::wstring make_key(std::string_view name) {
  // Conversion has to come before upper-casing: the second byte of a code page 932 character can
  // have the value of an ASCII small letter, and changing it would change the character.
  std::wstring key = platform::cp932_to_wide(name);
  platform::upper_wide(key);
  return key;
}

inflater_t::inflater_t() { ready_ = inflateInit2(&stream_, -15) == Z_OK; }

inflater_t::~inflater_t() {
  if (ready_) inflateEnd(&stream_);
}

// count may be less than the file's size, to read only its beginning. The inflater and piece are
// overwritten by each call, so concurrent reads need their own.
read_result_t inflate_entry(source_t& source, uint64_t data_base, const record_t& record, void* out,
                            uint32_t count, uint8_t* piece, inflater_t& inflater) {
  if (count == 0) return read_result_t::ok;
  z_stream* z = inflater.get();
  // The reset also clears what an earlier read left when it stopped in mid-stream.
  if (!z || inflateReset(z) != Z_OK) return read_result_t::damaged;
  z->next_out = static_cast<Bytef*>(out);
  z->avail_out = count;
  z->next_in = piece;
  z->avail_in = 0;
  uint64_t position = data_base + record.offset;
  uint32_t left = record.packed();
  for (;;) {
    // piece is refilled only once inflate has used it up, since a read overwrites it. A packed
    // size of 150000 arrives as 65536, 65536 and 18928 bytes.
    if (z->avail_in == 0 && left > 0) {
      const uint32_t n = std::min<uint32_t>(left, kReadPieceSize);
      if (!source.read_at(position, piece, n)) return read_result_t::read_failed;
      position += n;
      left -= n;
      z->next_in = piece;
      z->avail_in = n;
    }
    const int result = inflate(z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    // This test must come before those on result: a partial read fills the output without reaching
    // the end of the stream.
    if (z->avail_out == 0) return read_result_t::ok;            // the bytes asked for have arrived
    if (result == Z_STREAM_END) return read_result_t::damaged;  // ended short of the size
    if (result != Z_OK && result != Z_BUF_ERROR) return read_result_t::damaged;
    if (z->avail_in == 0 && left == 0) return read_result_t::damaged;  // packed data ran out
    // No progress with input still waiting would repeat forever, so it ends the loop.
    if (result == Z_BUF_ERROR && z->avail_in > 0) return read_result_t::damaged;
  }
}

}  // namespace plovik::pak
