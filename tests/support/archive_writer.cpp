/*
 * Builds pak archives in memory so that tests can mount them. Added files and folders are only
 * collected at first; the layout step merges their paths into a tree and walks it into an index of
 * records and a block of deflated file contents. Assembly then deflates the index and puts the
 * header, the packed index and the data one after another. Between these two steps a test may
 * patch index fields, and header values can be overridden, to make an archive that differs from
 * the computed one.
 */
#include "archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12. The vector must already reach past the last
// byte written, as none of these helpers grows it.
void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A folder tree built from the paths, children in insertion order.
struct tree_node_t {
  std::string name;
  std::string path;
  // Folders that exist only as part of a longer path are never named by an item, so they keep this
  // default and the default write time.
  bool folder = true;
  uint64_t last_write = kDefaultWriteTime;
  std::string data;
  std::vector<std::unique_ptr<tree_node_t>> children;

  // Finds the child or appends it, so paths with a common folder share one node. Names are
  // compared exactly, including case.
  tree_node_t* child(const std::string& part) {
    for (auto& c : children)
      if (c->name == part) return c.get();
    children.push_back(std::make_unique<tree_node_t>());
    children.back()->name = part;
    children.back()->path = path.empty() ? part : path + "\\" + part;
    return children.back().get();
  }
};

bool lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Splits at backslashes, stepping over code page 932 characters whose second
// byte is one.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    // The second byte of a two-byte character can be 0x5C, the backslash, as in 83 5C; taking both
    // bytes together keeps the name whole. A lead byte at the very end is taken alone.
    if (lead_byte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      parts.back() += path.substr(i, 2);
      ++i;
    } else if (path[i] == '\\') {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += path[i];
    }
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace

pak_writer_t& pak_writer_t::add_file(std::string_view path, std::string_view data, uint64_t last_write) {
  items_.push_back({std::string(path), std::string(data), last_write, false});
  return *this;
}

pak_writer_t& pak_writer_t::add_folder(std::string_view path, uint64_t last_write) {
  items_.push_back({std::string(path), std::string(), last_write, true});
  return *this;
}

std::vector<uint8_t> pak_writer_t::deflate_raw(std::string_view data) {
  z_stream z{};
  // Negative window bits ask zlib for a bare deflate stream, without its header and checksum.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // Sized from zlib's upper bound so that one Z_FINISH call can complete the stream; any other
  // result throws.
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

pak_writer_t::layout_t pak_writer_t::layout() const {
  tree_node_t root;
  for (const item_t& item : items_) {
    tree_node_t* node = &root;
    for (const std::string& part : split(item.path)) node = node->child(part);
    // When a path is added twice the later item's values replace the earlier ones, and the record
    // keeps its first position.
    node->folder = item.folder;
    node->last_write = item.last_write;
    node->data = item.data;
  }
  layout_t out;
  out.top_count = static_cast<uint32_t>(root.children.size());
  // Depth-first: each record, its name, then its children.
  auto emit = [&](auto&& self, const tree_node_t& node) -> void {
    const size_t at = out.index.size();
    out.record_offsets.push_back(at);
    out.record_paths.push_back(node.path);
    // A record is 52 fixed bytes, zeroed here, then the name and a zero byte; one named "data"
    // takes 57. Fields are addressed by offset because the index may move as it grows.
    out.index.resize(at + 52, 0);
    if (node.folder) {
      // Counts direct children only; each of them is followed by its own subtree before the next
      // one comes.
      put_u64(out.index, at + 8, node.children.size());
      put_u32(out.index, at + 24, 0x10);
    } else {
      std::vector<uint8_t> packed = deflate_raw(node.data);
      // The offset is relative to the data block, not the archive, and must be taken before the
      // packed bytes are appended.
      put_u64(out.index, at, out.data.size());
      put_u64(out.index, at + 8, node.data.size());
      put_u64(out.index, at + 16, packed.size());
      put_u32(out.index, at + 24, 0x20);
      out.data.insert(out.data.end(), packed.begin(), packed.end());
    }
    put_u64(out.index, at + 28, node.last_write);
    put_u64(out.index, at + 36, node.last_write);
    put_u64(out.index, at + 44, node.last_write);
    out.index.insert(out.index.end(), node.name.begin(), node.name.end());
    out.index.push_back(0);
    for (const auto& child : node.children) self(self, *child);
  };
  for (const auto& child : root.children) emit(emit, *child);
  return out;
}

// Gives the offset of a record in the unpacked index, the base for the setters below. The path
// must be spelled as the tree joins it, with single backslashes and none in front.
size_t pak_writer_t::layout_t::record(std::string_view path) const {
  for (size_t i = 0; i < record_paths.size(); ++i)
    if (record_paths[i] == path) return record_offsets[i];
  assert(false && "no record of that path");
  return 0;
}

void pak_writer_t::layout_t::set_u32(size_t offset, uint32_t value) { put_u32(index, offset, value); }
void pak_writer_t::layout_t::set_u64(size_t offset, uint64_t value) { put_u64(index, offset, value); }

std::vector<uint8_t> pak_writer_t::assemble(const layout_t& layout, const header_t& header) {
  // The index is packed here, after any patches to the layout, so they reach the archive.
  const std::vector<uint8_t> packed =
      deflate_raw(std::string_view(reinterpret_cast<const char*>(layout.index.data()), layout.index.size()));
  const size_t index_at = header.index_offset;
  const size_t packed_at = index_at + header.index_header_size;
  // Large enough for every fixed field even when index_header_size is under 24; the resize below
  // then cuts back to where the packed index starts. With offset 16 and size 8, 40 bytes shrink to
  // 24.
  std::vector<uint8_t> out(std::max<size_t>({16, index_at + 24, packed_at}), 0);
  std::memcpy(out.data(), header.magic, 4);
  put_u16(out, 4, header.index_offset);
  put_u16(out, 10, header.must_be_zero);
  put_u32(out, index_at, header.index_header_size);
  // A negative header value means the computed one is used, so zero remains available as an
  // override.
  put_u32(out, index_at + 8,
          header.top_count >= 0 ? static_cast<uint32_t>(header.top_count) : layout.top_count);
  put_u32(out, index_at + 12,
          header.unpacked_size >= 0 ? static_cast<uint32_t>(header.unpacked_size)
                                    : static_cast<uint32_t>(layout.index.size()));
  put_u32(out, index_at + 16,
          header.packed_size >= 0 ? static_cast<uint32_t>(header.packed_size)
                                  : static_cast<uint32_t>(packed.size()));
  out.resize(packed_at);
  out.insert(out.end(), packed.begin(), packed.end());
  out.insert(out.end(), layout.data.begin(), layout.data.end());
  return out;
}

bool write_bytes(const std::string& os_path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(os_path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends here as false, because writing to a failed stream does nothing.
  return static_cast<bool>(file);
}

}  // namespace test_support
