/*
 * Holds two tables in memory, one bit per message and one list of taken values per choice point,
 * both keyed by a script's bare name. The first mark or record in a run reads the matching file,
 * and later calls work on the table. The two differ in when they write: MarkMessageRead changes
 * memory and sets flags that SaveReadFlagsIfNew acts on afterwards, while RecordChoice writes its
 * whole table at once. The state sits in function statics, so the free functions here share it
 * without any object being passed.
 */
#include "script/message/read_history.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "app/app_globals.h"
#include "platform/base/files.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "plib/safe_save.h"
#include "script/scenario_state.h"

namespace {

struct read_state_t {
  std::vector<read_flags_entry_t> table;
  bool loaded = false;
  bool unread = false;
  bool dirty = false;
  int64_t current = -1;
};
read_state_t& reads() {
  static read_state_t state;
  return state;
}
struct choice_state_t {
  std::vector<choice_history_entry_t> table;
  bool loaded = false;
};
choice_state_t& choices() {
  static choice_state_t state;
  return state;
}

std::wstring read_flags_path_override;
std::wstring choices_path_override;

const wchar_t* read_flags_path() {
  return read_flags_path_override.empty() ? GetUserPathW(USER_FOLDER::SAVE, 900)
                                          : read_flags_path_override.c_str();
}
const wchar_t* choices_path() {
  return choices_path_override.empty() ? GetUserPathW(USER_FOLDER::SAVE, 901) : choices_path_override.c_str();
}

bool exists(const wchar_t* path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool write_file(const wchar_t* path, const std::vector<uint8_t>& bytes) {
  return path && SaveFileSafely(path, bytes.data(), static_cast<DWORD>(bytes.size()), true);
}

// A null path gives an empty holder, which the callers test in the same way as a failed read.
loaded_file_t load(const wchar_t* path) {
  DWORD size = 0;
  void* block = path ? LoadFileW(path, &size) : nullptr;
  return loaded_file_t(block, size);
}

// Compares without regard to case. The pointer goes into the vector, so a push_back makes it
// invalid; callers that add an entry take the address again from back().
template <class Entry>
Entry* find_entry(std::vector<Entry>& table, const std::string& script) {
  for (Entry& entry : table) {
    if (strcasecmp(entry.script.c_str(), script.c_str()) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string HistoryScriptName(std::string_view script) {
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "v1.2\start" gives "start", and "a.b.txt" gives "a.b".
  const size_t slash = script.find_last_of("\\/");
  if (slash != std::string_view::npos) script.remove_prefix(slash + 1);
  const size_t dot = script.find_last_of('.');
  if (dot != std::string_view::npos) script = script.substr(0, dot);
  return std::string(script);
}

bool LoadReadFlags(const wchar_t* path) {
  // Clearing comes before the checks, so a missing or unreadable file leaves an empty table and no
  // current message instead of the old ones.
  ClearReadFlags();
  read_state_t& state = reads();
  if (!exists(path)) return false;
  loaded_file_t file = load(path);
  if (!file) return false;
  return ParseReadFlags(file.data(), file.size(), state.table);
}

bool SaveReadFlags(const wchar_t* path) { return write_file(path, SerializeReadFlags(reads().table)); }

void ClearReadFlags() {
  read_state_t& state = reads();
  state.table.clear();
  state.unread = false;
  state.dirty = false;
  state.current = -1;
}

bool MarkMessageRead(const char* script, int64_t number) {
  read_state_t& state = reads();
  // Cleared before the checks, so that after a refused number SaveReadFlagsIfNew does not act on
  // the previous message's answer.
  state.unread = false;
  if (number < 0 || !script) return false;
  // The byte vector grows to fit the number, so this bound also limits how much memory a bad
  // number can claim.
  if (number >= kMaxHistoryIndex) {
    LogPrintf("MarkMessageRead: message %lld of %s is out of range; refused", static_cast<long long>(number),
              script);
    return false;
  }
  if (!state.loaded) {
    const wchar_t* path = read_flags_path();
    // A missing file counts as an empty history. One that exists but fails to load stops the mark:
    // loaded stays false, so the next call tries again, and the file is not overwritten with a
    // nearly empty table.
    if (exists(path) && !LoadReadFlags(path)) return false;
    state.loaded = true;
  }
  const std::string name = HistoryScriptName(script);
  read_flags_entry_t* entry = find_entry(state.table, name);
  if (!entry) {
    state.table.push_back({name, std::vector<uint8_t>(static_cast<size_t>(number / 8) + 1, 0)});
    entry = &state.table.back();
  }
  // Message 10 is bit 2 of byte 1, mask 0x04. Bytes added by the resize are zero, which means
  // unread.
  const size_t byte = static_cast<size_t>(number / 8);
  if (entry->bits.size() <= byte) entry->bits.resize(byte + 1, 0);
  const uint8_t bit = static_cast<uint8_t>(1u << (number % 8));
  // The old bit must be read before it is set below, or no message would ever count as new.
  state.unread = (entry->bits[byte] & bit) == 0;
  if (state.unread) state.dirty = true;
  entry->bits[byte] |= bit;
  // Unless unseen text may be skipped, a new message ends a running skip request.
  if (!AppSettings.MsgSkipUnseen && state.unread) Scenario().skip_request = false;
  state.current = number;
  return state.unread;
}

// Answers whether the current message was new, not whether a write took place: a second call for
// the same message returns true without writing. A failed write keeps dirty set, so the next call
// that finds an unread message tries again.
bool SaveReadFlagsIfNew() {
  read_state_t& state = reads();
  if (!state.unread) return false;
  if (state.dirty) {
    if (!SaveReadFlags(read_flags_path())) return false;
    state.dirty = false;
  }
  return true;
}

bool CurrentMessageUnread() { return reads().unread; }
int64_t CurrentMessage() { return reads().current; }
const std::vector<read_flags_entry_t>& ReadFlagsTable() { return reads().table; }

bool LoadChoiceHistory(const wchar_t* path) {
  choice_state_t& state = choices();
  state.table.clear();
  if (!exists(path)) return false;
  loaded_file_t file = load(path);
  if (!file) return false;
  return ParseChoiceHistory(file.data(), file.size(), state.table);
}

bool SaveChoiceHistory(const wchar_t* path) {
  return write_file(path, SerializeChoiceHistory(choices().table));
}

bool RecordChoice(const char* script, int64_t point, uint32_t value) {
  choice_state_t& state = choices();
  if (point < 0 || !script) return false;
  if (point >= kMaxHistoryIndex) {
    LogPrintf("RecordChoice: choice point %lld of %s is out of range; refused", static_cast<long long>(point),
              script);
    return false;
  }
  if (!state.loaded) {
    const wchar_t* path = choices_path();
    if (exists(path) && !LoadChoiceHistory(path)) return false;
    state.loaded = true;
  }
  const std::string name = HistoryScriptName(script);
  choice_history_entry_t* entry = find_entry(state.table, name);
  const size_t index = static_cast<size_t>(point);
  // A value already listed for this point returns here, before anything is added or written.
  if (entry && index < entry->points.size()) {
    const std::vector<uint32_t>& values = entry->points[index];
    if (std::find(values.begin(), values.end(), value) != values.end()) return true;
  }
  if (!entry) {
    state.table.push_back({name, {}});
    entry = &state.table.back();
  }
  // Points passed over get empty lists: recording point 3 in a new entry makes points 0 to 3, with
  // 0 to 2 empty.
  if (entry->points.size() <= index) entry->points.resize(index + 1);
  entry->points[index].push_back(value);
  SaveChoiceHistory(choices_path());
  return true;
}

const std::vector<choice_history_entry_t>& ChoiceHistoryTable() { return choices().table; }

// Tables already loaded stay as they are; call ForgetHistories as well to have the new files read.
void SetHistoryPaths(const wchar_t* read_flags, const wchar_t* choice_file) {
  read_flags_path_override = read_flags ? read_flags : L"";
  choices_path_override = choice_file ? choice_file : L"";
}

void ForgetHistories() {
  ClearReadFlags();
  reads().loaded = false;
  choices().table.clear();
  choices().loaded = false;
}

// The table and its loaded flag stay. Marks not yet written remain in the table and go out with
// the next new message, since a save writes the whole table.
void ResetHistoryState() {
  read_state_t& state = reads();
  state.unread = false;
  state.dirty = false;
  state.current = -1;
}
