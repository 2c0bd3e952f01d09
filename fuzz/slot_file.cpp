// A save slot file and its replay record: the compressed form and the
// unpacked contents are split without reading past the bytes, what is
// accepted assembles into contents that split the same way, the resume
// block is read as a replay record, and the slot scan accepts exactly the
// compressed files that a load accepts.
#include "system/save/slot_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/local_heap.h"
#include "plib/compress.h"
#include "script/replay/replay_record.h"
#include "system/save/save_slots.h"

namespace {

void check(const uint8_t* data, size_t size) {
  SaveRecord record;
  std::string reason;
  const bool parsed = ParseSlotFile({data, size}, record, &reason);
  if (parsed != reason.empty()) std::abort();  // a refusal always gives its reason
  if (!parsed) return;
  if (record.header.total_size != size) std::abort();
  const std::vector<uint8_t> again = AssembleSlotFile(record);
  SaveRecord reread;
  if (!ParseSlotFile(again, reread) || reread.data != record.data ||
      (record.header.version > 1 && reread.resume != record.resume))
    std::abort();
  if (!record.resume.empty()) LoadReplayRecord(record.resume.data(), record.resume.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size);
  uint32_t unpacked = 0;
  local_block_t<uint8_t> contents(static_cast<uint8_t*>(DecompressBuffer(data, size, &unpacked)));
  if (contents) check(contents.get(), unpacked);
  LoadReplayRecord(data, size);

  // What a load accepts, the slot scan accepts with the same header, and the
  // other way round.
  SaveRecord loaded;
  std::string load_reason;
  const bool loads = ParseCompressedSlotFile({data, size}, loaded, &load_reason);
  if (loads != load_reason.empty()) std::abort();
  if (loads && (!contents || unpacked != loaded.header.total_size)) std::abort();
  SlotFileHeader header;
  std::string reason;
  const bool read = ReadSlotHeaderBytes({data, size}, header, unpacked, &reason);
  if (read != reason.empty()) std::abort();
  if (read != loads || (read && !(header == loaded.header))) std::abort();
  return 0;
}
