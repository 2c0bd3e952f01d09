// The script variable block of a save: any bytes read without a crash; what
// they read as, written out and read again, is the same table, and the
// in-place refresh agrees with the reader about which blocks are whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plib/log.h"
#include "script/host/script_vars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  std::vector<uint8_t> block(data, data + size);
  ScriptVarTable table;
  const bool read = ReadScriptVarBlock(table, block.data(), block.size());
  if (!read && !table.empty()) {
    std::fprintf(stderr, "a refused block left variables behind\n");
    std::abort();
  }
  // The refresh refuses an empty source table whatever the block holds.
  ScriptVarTable source = {{"A", {}}};
  if (!table.empty()) source = table;
  std::vector<uint8_t> refreshed = block;
  const bool refresh = RefreshScriptVarBlock(refreshed.data(), refreshed.size(), source);
  if (refresh != read) {
    std::fprintf(stderr, "reader and refresh disagree about a block (%d, %d)\n", read, refresh);
    std::abort();
  }
  if (!read) return 0;
  ScriptVarTable saved;
  saved.swap(LocalScriptVars());
  LocalScriptVars() = table;
  std::vector<uint8_t> written;
  WriteScriptVarBlock(written);
  LocalScriptVars().swap(saved);
  ScriptVarTable again;
  if (!ReadScriptVarBlock(again, written.data(), written.size()) || again.size() != table.size()) {
    std::fprintf(stderr, "a written block does not read back\n");
    std::abort();
  }
  for (auto a = again.begin(), b = table.begin(); a != again.end(); ++a, ++b) {
    if (a->first != b->first || std::memcmp(a->second.bytes, b->second.bytes, 8) != 0) std::abort();
  }
  return 0;
}
