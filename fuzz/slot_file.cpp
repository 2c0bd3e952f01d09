// A save slot file and its replay record: the compressed form and the
// unpacked contents are split without reading past the bytes, what is
// accepted assembles into contents that split the same way, the resume
// block is read as a replay record, and the slot scan's header check reads
// the compressed form.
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
  if (!ParseSlotFile({data, size}, record)) return;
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
  SlotFileHeader header;
  std::string reason;
  const bool read = ReadSlotHeaderBytes({data, size}, header, unpacked, &reason);
  if (read != reason.empty()) std::abort();  // a refusal always gives its reason
  return 0;
}
