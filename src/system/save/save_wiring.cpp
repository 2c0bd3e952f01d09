/*
 * Plugs the save code into callback tables that the start-up, reset, script, camp and battle code
 * call through. Registration itself saves and loads nothing: it stores function pointers and small
 * lambdas, so it must run before the first of those callbacks is needed. The callbacks share the
 * pending save record and the automatic-slot state.
 */
#include "system/save/save_wiring.h"

#include "app/startup/startup.h"
#include "battle/scenario_link.h"
#include "camp/camp_services.h"
#include "data/game_state.h"
#include "script/replay/game_reset.h"
#include "script/replay/save_point.h"
#include "script/replay/script_reset.h"
#include "script/scene_services.h"
#include "system/save/save_game.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"
#include "system/title_data.h"

namespace {

// The current save header's lines of the scenario dump.
void dump_save_header(void (*line)(const char* format, ...)) {
  const SlotFileHeader& header = PendingSaveRecord().header;
  // FieldText stops at the field's end when no zero is found, so its view need not be terminated;
  // the std::string copy supplies the terminator %s needs.
  line("AutoSave   : %s", std::string(FieldText(header.title)).c_str());
  line("%s", "--------------------------------------------");
  line("size       : %u", header.total_size);
  line("version    : %u", header.version);
  // The low 16 bits alone are shown: 0x00010007 prints as 0.0.7.
  line("ProductVer : %u.%u.%u", 0u, 0u, header.product_version & 0xFFFFu);
  line("ProductName: %s", std::string(FieldText(header.product)).c_str());
  line("filename   : %s", std::string(FieldText(header.script)).c_str());
  line("label      : %s", std::string(FieldText(header.label)).c_str());
}

}  // namespace

int32_t PushCampScriptData(const char* marker, const std::string& title) {
  return SaveScriptData(marker, marker ? title.c_str() : nullptr, false, false, false, 0);
}

void register_save_system() {
  StartupHooks.init_save_system = [] { InitSaveSystem(); };
  StartupHooks.reset_game = ResetGame;
  SlotThumbnailHooks().delete_thumbnail = DeleteSlotThumbnail;
  SlotThumbnailHooks().save_snapshot = SaveSlotSnapshot;
  game_reset_hooks_t& reset = GameResetHooks();
  reset.reset_game_data = [] { plovik::data::reset_all(); };
  reset.dump_save_header = dump_save_header;
  RestoreMemoryVarsHook = [] { RestoreMemoryVars(); };
  save_point_hooks_t& points = SavePointHooks();
  points.save_script_data = [](const char* title, const char* label, bool save_now) {
    return SaveScriptData(title, label, save_now, true, false, 0);
  };
  points.load_game_data = LoadGameData;
  // A current slot below 0 means that no search has been made yet, so the search runs then;
  // otherwise the remembered slot answers.
  points.newest_slot = [] {
    const int32_t current = AutoSlotState().current;
    return current >= 0 ? current : FindNewestAutoSlot();
  };
  plovik::camp::services().save_script_data = PushCampScriptData;
  // Battle gets SaveScriptData itself and chooses every argument, while the camp goes through the
  // wrapper with its fixed flags.
  plovik::battle::scenario_table().save_script_data = SaveScriptData;
  points.mark_memory_seen = [](const char* name) { SetMeFlag(name, true); };
  points.redefine_memory_vars = Script_RedefinitionMemoryVar;
  points.saved_label_field = [] { return static_cast<const char*>(PendingSaveRecord().header.label.data()); };
}
