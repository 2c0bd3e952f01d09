// Archive reader: headers, index inflation and checks, directory merge,
// lookups and entry reads, all over the input bytes as an archive file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plib/archive_directory.h"
#include "plib/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovik::pak;
  memory_source_t source(data, size);
  index_t index;
  const char* error = nullptr;
  if (!read_index(source, &index, &error)) return 0;
  const uint32_t top = index.index_header.top_count;
  std::vector<entry_t> entries = parse_index(index.unpacked.data(), index.unpacked.size(), top);
  directory_tree_t tree;
  tree.merge(entries, top, 0, merge_newest);
  tree.merge(entries, top, 1, merge_newest);  // a second archive with the same names
  tree.find(L"*", nullptr);
  tree.find(L"DATA\\*.DAT", nullptr);
  std::vector<uint8_t> piece(kReadPieceSize);
  std::vector<uint8_t> out;
  inflater_t inflater;
  for (const entry_t& entry : entries) {
    tree.find(entry.key, nullptr);
    if (entry.record.is_folder()) continue;
    // A prefix is enough to drive the inflater through damaged data.
    const auto count = static_cast<uint32_t>(entry.record.size < (1u << 20) ? entry.record.size : (1u << 20));
    out.resize(count);
    inflate_entry(source, index.data_base, entry.record, out.data(), count, piece.data(), inflater);
  }
  return 0;
}
