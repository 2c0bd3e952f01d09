// Which glyph cache cell holds a character: a table of tables by the code's
// first and second byte, so a lookup per drawn character is two loads, no hash.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class glyph_cell_index_t {
 public:
  // The cell of `code` (a character's bytes as a little-endian 16-bit value),
  // or -1.
  int32_t find(int32_t code) const {
    if (static_cast<uint32_t>(code) > 0xFFFFu) return -1;
    const block_t* block = blocks_[static_cast<size_t>(code & 0xFF)].get();
    return block ? (*block)[static_cast<size_t>(code >> 8)] : -1;
  }
  size_t count(int32_t code) const { return find(code) >= 0 ? 1 : 0; }
  bool empty() const { return size_ == 0; }

  // Records the cell of `code`; codes past 16 bits are not kept.
  void set(int32_t code, int32_t cell) {
    if (static_cast<uint32_t>(code) > 0xFFFFu || cell < 0) return;
    std::unique_ptr<block_t>& block = blocks_[static_cast<size_t>(code & 0xFF)];
    if (!block) {
      block = std::make_unique<block_t>();
      block->fill(-1);
    }
    int32_t& entry = (*block)[static_cast<size_t>(code >> 8)];
    if (entry < 0) ++size_;
    entry = cell;
  }
  // Forgets `code` when it is still recorded in `cell`.
  void erase(int32_t code, int32_t cell) {
    if (find(code) != cell || cell < 0) return;
    (*blocks_[static_cast<size_t>(code & 0xFF)])[static_cast<size_t>(code >> 8)] = -1;
    --size_;
  }

 private:
  using block_t = std::array<int32_t, 256>;
  std::array<std::unique_ptr<block_t>, 256> blocks_;
  size_t size_ = 0;
};
