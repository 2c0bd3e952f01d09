/*
 * Carries a game from the running script into slot files and back. A save point goes through
 * SaveScriptData, which fills a record in memory with a header, the script variables and then the
 * game data; SaveGameData later adds the replay record, writes the file and updates the slot
 * table. LoadGameData runs the other way: it reads and checks a slot, resets the game, installs
 * the state and starts the saved label. Script variables kept across saves live in a separate
 * global file, which loads read back and automatic saves refresh.
 */
#include "system/save/save_game.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/files.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "script/host/script_host.h"
#include "script/host/script_vars.h"
#include "system/save/save_hooks.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"

namespace {

constexpr UINT kMbOk = 0x0;
constexpr UINT kMbOkCancel = 0x1;
constexpr UINT kMbDefButton2 = 0x100;
constexpr int kIdCancel = 2;

// The system's texts, in code page 932 for the message boxes.
const std::string& text(const char* utf8) {
  // Keyed by the pointer, not the characters, so callers must pass constants that live as long as
  // the program. Map nodes do not move, so a returned reference stays valid as more texts are
  // added.
  static std::map<const char*, std::string> converted;
  auto [it, added] = converted.try_emplace(utf8);
  if (added) it->second = platform::utf8_to_cp932(utf8);
  return it->second;
}
const char* const kOverwriteQuestion = "   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？";
const char* const kConfirmCaption = "確認";
const char* const kSaveFailedText = "ゲームデータの保存に失敗しました。";
const char* const kWarningCaption = "警告！";
const char* const kSavedText = "ゲームデータを保存しました。";
const char* const kNoticeCaption = "お知らせ";

const char* slot_kind(int32_t slot) {
  if (IsAutoSlot(slot)) return "Auto";
  return slot == kInterruptSlot ? "Interrupt" : "Normal";
}

// The script-variable block opens the data array; its length is its own
// size field, bounded by the array.
bool script_block_length(const std::vector<uint8_t>& data, size_t& length) {
  // The header must be there before its fields are read. With 500 bytes of data and a size field
  // of 300 the length is 300, and the game data starts at byte 300.
  if (data.size() < kScriptVarBlockHeader) return false;
  uint32_t magic = 0, size = 0;
  std::memcpy(&magic, data.data(), 4);
  std::memcpy(&size, data.data() + 8, 4);
  if (magic != kScriptVarBlockMagic || size < kScriptVarBlockHeader || size > data.size()) return false;
  length = size;
  return true;
}

// Starts the script-variable chunk of a record afresh.
bool write_script_chunk(SaveRecord& record) {
  // Chunks are (offset, length) pairs into the data. If the block cannot be written the chunk list
  // stays empty, which makes a later refresh build it anew.
  record.data.clear();
  record.chunks.clear();
  if (!WriteScriptVarBlock(record.data)) {
    LogPrintf("%s:%s: error. SaveVar", "script", "SaveScriptData");
    LogPrintf("%s:%s: error. SaveScriptData", "saveload", "PushGameData");
    return false;
  }
  record.chunks.emplace_back(0u, static_cast<uint32_t>(record.data.size()));
  return true;
}

// Brings the table in line with a file just written, without a rescan. The time comes from the
// clock here; a later scan takes it from the file instead.
void update_entry(SaveSlotHeader& entry, const SlotFileHeader& header) {
  entry.header.marker = header.marker;
  entry.header.product_version = header.product_version;
  entry.header.product = header.product;
  entry.header.title = header.title;
  entry.header.script = header.script;
  entry.header.label = header.label;
  entry.time = SaveSystemHooks().system_time();
  entry.used = 1;
  entry.damaged = 0;
}

// A slot whose file could not be loaded shows as the scan would show it:
// damaged while a file is there, empty once it is gone.
void note_unreadable_slot(int32_t slot, const std::wstring& path) {
  SaveSlotHeader& entry = save_slot_table()[static_cast<size_t>(slot)];
  const bool present = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  ZeroSlotEntry(entry);
  entry.damaged = present ? 1 : 0;
}

// Hands back the whole record as well as the parsed values, so that a caller can change the block
// and write the same file again. A missing file, empty data or a bad block gives false.
bool read_global_block(SaveRecord& record, ScriptVarTable& values, size_t& length) {
  const std::wstring path = SaveFilePath(kGlobalFileNumber);
  if (!ReadSlotFile(path.c_str(), record) || record.data.empty()) return false;
  if (!script_block_length(record.data, length)) return false;
  return ReadScriptVarBlock(values, record.data.data(), length);
}

}  // namespace

// Keeps the last save point between the script's request and the player's choice of a slot. The
// interrupt record is separate, so that an interrupt save does not replace it.
SaveRecord& PendingSaveRecord() {
  static SaveRecord record;
  return record;
}

SaveRecord& InterruptSaveRecord() {
  static SaveRecord record;
  return record;
}

void ResetSaveSlotState() {
  for (SaveSlotHeader& entry : save_slot_table()) ResetSlotEntry(entry);
  AutoSlotState() = auto_slot_state_t{};
  InitSaveRecord(PendingSaveRecord());
  InitSaveRecord(InterruptSaveRecord());
}

// Packs 8 bits of major, 8 of minor and 16 of the third number: 1.2.3 becomes 0x01020003. Without
// version information the result is 0.
uint32_t SaveProductVersion() {
  const VS_FIXEDFILEINFO* info = GetExecutableVersion();
  if (!info) return 0;
  const uint32_t major = (info->dwProductVersionMS >> 16) & 0xFF;
  const uint32_t minor = info->dwProductVersionMS & 0xFF;
  const uint32_t third = info->dwProductVersionLS >> 16;
  return major << 24 | minor << 16 | third;
}

// Refuses null and empty names too, and ".." anywhere, so "a..b" fails as "c:x" does.
bool IsPlainScriptName(const char* name) {
  if (!name) return false;
  const std::string_view value(name);
  if (value.empty() || value == "." || value.find("..") != std::string_view::npos) return false;
  return value.find_first_of("\\/:") == std::string_view::npos;
}

// With a title this is a new save point: header and script variables are taken afresh. A null
// title keeps both and renews just the game data. Without save_now the record only waits in memory
// for a later SaveGameData.
int32_t SaveScriptData(const char* title, const char* label, bool save_now, bool ask, bool force,
                       int32_t kind) {
  SaveRecord& record = kind == 1 ? InterruptSaveRecord() : PendingSaveRecord();
  if (title) {
    SlotFileHeader& header = record.header;
    header.total_size = kSlotHeaderSize;
    header.version = kSlotFormatVersion;
    header.marker = kSlotMarker;
    header.product_version = SaveProductVersion();
    SetField(header.product, kSlotProductId);
    // An empty title, or one starting with '*', leaves the title of the earlier save point in
    // place.
    if (*title && *title != '*') SetField(header.title, title);
    const char* file = GetScriptFileName(0);
    SetField(header.script, file ? file : "");
    const char* current = GetCurrentScriptLabel();
    // The caller's label wins; otherwise the label running now is where a load will resume.
    SetField(header.label, label && *label ? label : (current ? current : ""));
    if (!write_script_chunk(record)) return kSaveDataError;
  } else if (record.data.size() >= 4 && !record.chunks.empty()) {
    // The script variables of the last save point stay; only the game data
    // is refreshed.
    record.data.resize(record.chunks.front().second);
    // Drops the old game data so that repeated refreshes do not pile up. With a first chunk of (0,
    // 300) and 800 bytes of data, the data is cut to 300 and the new game data starts there.
    record.chunks.resize(1);
  } else if (!write_script_chunk(record)) {
    return kSaveDataError;
  }
  const size_t start = record.data.size();
  SaveSystemHooks().write_game_data(record.data);
  record.chunks.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(record.data.size() - start));
  if (!save_now) return kSaveDone;
  // NextAutoSlot advances the rotation, so it must be called once per save.
  const int32_t slot = kind == 1 ? kInterruptSlot : NextAutoSlot();
  return SaveGameData(static_cast<uint32_t>(kSaveCommandBase + slot), ask, force);
}

// Writes the record already built; it does not collect script variables or game data itself. Only
// a used normal slot can stop the save: unforced, it is refused without ask and questioned with
// it. Automatic and interrupt slots are overwritten without a question.
int32_t SaveGameData(uint32_t command, bool ask, bool force) {
  save_system_hooks_t& hooks = SaveSystemHooks();
  const int32_t slot = SaveCommandToSlot(command);
  if (!IsSlot(slot)) return kSaveNoSlot;
  SaveRecord& record = slot == kInterruptSlot ? InterruptSaveRecord() : PendingSaveRecord();
  SaveSlotHeader& entry = save_slot_table()[slot];
  if (!force && IsNormalSlot(slot) && entry.used) {
    if (!ask) return kSaveDeclined;
    char question[512];
    // The arguments follow the text's order: new title, slot number, title being replaced. Slots
    // count from 0 but are shown from 1, so slot 0 reads 001.
    std::snprintf(question, sizeof question, text(kOverwriteQuestion).c_str(),
                  std::string(FieldText(record.header.title)).c_str(), slot + 1,
                  std::string(FieldText(entry.header.title)).c_str());
    // Cancel is the default button, so a stray Enter does not overwrite a save.
    if (hooks.message_box(question, text(kConfirmCaption).c_str(), kMbOkCancel | kMbDefButton2) == kIdCancel)
      return kSaveDeclined;
  }
  // The hook appends, so the replay record of an earlier write has to go first.
  record.resume.clear();
  hooks.save_replay_record(record.resume);
  const std::wstring path = SlotFilePath(slot);
  const bool written = WriteSlotFile(path.c_str(), record, true);
  if (!written) {
    LogPrintf("%s:%s: error. %s game data save error.", "saveload", "SaveGameData", slot_kind(slot));
    if (IsNormalSlot(slot) && ask)
      hooks.message_box(text(kSaveFailedText).c_str(), text(kWarningCaption).c_str(), kMbOk);
    // The slot's entry, its thumbnail and the global file stay as they were.
    return kSaveUnwritable;
  }
  // The newest automatic save also becomes the global file. If copying the slot file fails, the
  // record is written there directly; if that fails too, it is logged and the save still counts as
  // done.
  if (IsAutoSlot(slot)) {
    const std::wstring global = SaveFilePath(kGlobalFileNumber);
    if (hooks.copy_file(global.c_str(), path.c_str()) != 0 && !WriteSlotFile(global.c_str(), record, true))
      LogPrintf("%s:%s: error. Global game data save error.", "saveload", "SaveGameData");
    // The new picture comes only with a later snapshot. Until then the slot has no thumbnail
    // rather than that of the save just replaced.
    DeleteSlotThumbnail(slot);
    hooks.queue_thumbnail(slot);
  } else {
    hooks.save_snapshot_to_slot(slot);
  }
  update_entry(entry, record.header);
  if (IsNormalSlot(slot) && ask)
    hooks.message_box(text(kSavedText).c_str(), text(kNoticeCaption).c_str(), kMbOk);
  return kSaveDone;
}

// Works in two stages: read and check everything, then reset and install. The order matters,
// because a refusal in the first stage lets the player go on with the running game.
int32_t LoadGameData(uint32_t command, bool warn) {
  save_system_hooks_t& hooks = SaveSystemHooks();
  const int32_t slot = LoadCommandToSlot(command);
  if (!IsSlot(slot)) return kSaveNoSlot;
  // A local record, so that a failed check does not disturb the pending or interrupt record.
  SaveRecord loaded;
  const std::wstring path = SlotFilePath(slot);
  std::string reason;
  // Everything the slot holds is checked before the running game is reset:
  // a damaged slot leaves it untouched.
  if (!ReadSlotFile(path.c_str(), loaded, &reason)) {
    LogPrintf("%s:%s: error. %s: %s", "saveload", "LoadGameData", platform::wide_to_cp932(path).c_str(),
              reason.c_str());
    note_unreadable_slot(slot, path);
    if (warn) hooks.message_box("", text(kWarningCaption).c_str(), kMbOk);
    return kSaveUnreadable;
  }
  const std::string script(FieldText(loaded.header.script));
  const std::string label(FieldText(loaded.header.label));
  if (!IsPlainScriptName(script.c_str()) || !IsPlainScriptName(label.c_str())) {
    LogPrintf("%s:%s: error. resume point \"%s\" \"%s\" refused", "saveload", "LoadGameData", script.c_str(),
              label.c_str());
    return kSaveDataError;
  }
  // Stays 0 for a slot without data; otherwise it marks where the script variables end and the
  // game data begins.
  size_t block = 0;
  if (!loaded.data.empty()) {
    // A trial parse into a table that is thrown away; the live variables are not touched yet.
    ScriptVarTable scratch;
    if (!script_block_length(loaded.data, block) || !ReadScriptVarBlock(scratch, loaded.data.data(), block)) {
      LogPrintf("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
      return kSaveDataError;
    }
    if (!hooks.check_game_data(loaded.data.data() + block, loaded.data.size() - block)) {
      LogPrintf("%s:%s: error. read_game_data", "saveload", "LoadGameData");
      return kSaveDataError;
    }
  }

  (slot == kInterruptSlot ? InterruptSaveRecord() : PendingSaveRecord()) = loaded;
  // From here on the old game is gone, so the errors below return with the game already reset.
  hooks.reset_game();
  if (!loaded.data.empty()) {
    if (hooks.load_script_data(loaded.data.data(), block, false) == 0) {
      LogPrintf("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
      return kSaveDataError;
    }
    if (!hooks.read_game_data(loaded.data.data() + block, loaded.data.size() - block)) return kSaveDataError;
  }
  // Must follow the slot's own variables: the global file's values then replace the older ones
  // from the slot. If that file cannot be read, the slot's values stand.
  RestoreMemoryVars();
  const char* resolved = ResolveScriptPath(script.c_str());
  if (resolved && hooks.exec_label(resolved, label.c_str())) {
    // Runs after the label has started and before the replay moves on to the saved page.
    if (g_ScriptHost) hooks.call_script_function("load_init");
    if (loaded.header.version > 1 && !loaded.resume.empty()) {
      hooks.load_replay_record(loaded.resume.data(), loaded.resume.size());
      hooks.replay_to_saved_page();
    }
  } else {
    // The game state is loaded but no script runs: say so rather than
    // leave an empty stack behind a success.
    LogPrintf("%s:%s: error. label \"%s\" of \"%s\" does not start", "saveload", "LoadGameData",
              label.c_str(), script.c_str());
    return kSaveDataError;
  }
  // An interrupt save is used up by loading it. Its file is set aside under another number, from
  // which InitSaveSystem can bring it back, and the forced scan makes the table show the slot's
  // new state.
  if (slot == kInterruptSlot) {
    const std::wstring consumed = SaveFilePath(kConsumedInterruptFileNumber);
    hooks.copy_file(consumed.c_str(), path.c_str());
    hooks.delete_file(path.c_str());
    ScanSaveSlots(true);
  }
  auto_slot_state_t& state = AutoSlotState();
  // NextAutoSlot reads these two to reuse the loaded slot for a save that follows within a second.
  state.last_load_time = hooks.monotonic_time();
  state.last_loaded = slot;
  return kSaveDone;
}

// Puts a consumed interrupt save back into its slot when no newer one has taken its place, then
// rescans the table. The result is always true.
bool InitSaveSystem() {
  save_system_hooks_t& hooks = SaveSystemHooks();
  const std::wstring interrupt = SlotFilePath(kInterruptSlot);
  const std::wstring consumed = SaveFilePath(kConsumedInterruptFileNumber);
  if (GetFileAttributesW(interrupt.c_str()) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesW(consumed.c_str()) != INVALID_FILE_ATTRIBUTES) {
    hooks.copy_file(interrupt.c_str(), consumed.c_str());
    hooks.delete_file(consumed.c_str());
    hooks.delete_file(SlotThumbnailPath(kInterruptSlot).c_str());
    ScanSaveSlots(true);
  }
  return true;
}

// Changes nothing when the global file cannot be read. Otherwise each memory variable is set, and
// one the file does not know becomes the pair (0, 0) instead of keeping its present value.
bool RestoreMemoryVars() {
  SaveRecord record;
  ScriptVarTable values;
  size_t length = 0;
  if (!read_global_block(record, values, length)) return false;
  for (const std::string& name : MemoryVarNames()) {
    const auto it = values.find(name);
    SetScriptVarPair(name.c_str(), it == values.end() ? std::pair<int32_t, int32_t>(0, 0)
                                                      : std::pair(it->second.first(), it->second.second()));
  }
  return true;
}

// Carries running values into the global file: a null name takes every memory variable, a given
// name just that one, and an empty name is refused.
bool Script_RedefinitionMemoryVar(const char* name) {
  SaveRecord record;
  ScriptVarTable values;
  size_t length = 0;
  if (!read_global_block(record, values, length)) return false;
  // Copies the live pair into the parsed table, adding the key if the file did not have it.
  auto take = [&values](const std::string& key) {
    const auto [first, second] = GetScriptVarPair(key.c_str());
    values[key].set_pair(first, second);
  };
  if (!name) {
    for (const std::string& key : MemoryVarNames()) take(key);
  } else if (!*name) {
    return false;
  } else {
    take(name);
  }
  // Rewrites the block in place. Only its start and length are passed, so the record cannot grow
  // and the game data behind it keeps its offset.
  if (!RefreshScriptVarBlock(record.data.data(), length, values)) return false;
  return WriteSlotFile(SaveFilePath(kGlobalFileNumber).c_str(), record, true);
}
