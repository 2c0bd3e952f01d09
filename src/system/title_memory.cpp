// The memory scenes: the menu of a gallery entry's scenes and the calls that
// replay them.
#include "system/title_balloon_services.h"
#include "system/title_data.h"
#include "system/title_menu_services.h"
#include "system/title_process.h"
#include "system/title_script_services.h"

namespace {

// The chosen entry of a menu-less memory item, −1 none.
int32_t chosen_at_once = -1;

}  // namespace

// An entry with a single scene needs no menu: choice 0 is stored for PollMemoryMenu to pick up.
// Several scenes open the menu.
void MeMenu(int32_t index, const char* const texts[8]) {
  TitleData& data = Title();
  // Stored before the range check, so MeCall refuses an index that was out of range here.
  data.memory_item = static_cast<uint32_t>(index);
  if (static_cast<uint32_t>(index) >= data.names.size()) return;
  const std::vector<std::string> names = SplitTitleNames(data.names[size_t(index)]);
  if (names.size() <= 1) {
    chosen_at_once = 0;
    return;
  }
  // There are eight texts and eight flag bits, one per scene, so more names can't be shown.
  if (names.size() > 8 || static_cast<uint32_t>(index) >= data.flag_bits.size()) return;
  TitleBalloonServices().DeleteBalloon();
  std::vector<memory_menu_entry_t> entries;
  // Bit k enables entry k: a value of 5 enables entries 0 and 2.
  const uint8_t bits = data.flag_bits[size_t(index)];
  for (size_t k = 0; k < names.size(); ++k)
    entries.push_back({texts[k] ? texts[k] : "", (bits & (1u << k)) != 0});
  TitleMenuServices().OpenMemoryMenu(entries);
}

bool PollMemoryMenu() {
  int32_t entry = chosen_at_once;
  // Cleared on reading, so a choice is handled once.
  chosen_at_once = -1;
  if (entry < 0) entry = TitleMenuServices().TakeMemoryChoice();
  if (entry < 0) return false;
  // Result is set before the call so that "_mecall" finds the entry number there.
  TitleScriptServices().SetResult(entry);
  TitleBalloonServices().DeleteBalloon();
  TitleMenuServices().CloseMemoryMenu();
  return TitleScriptServices().CallScriptLabel("title", "_mecall");
}

// Works on the gallery entry last given to MeMenu; k counts its scene names from 0, and the name
// itself is the script to call.
bool MeCall(int32_t k, const char* label) {
  const TitleData& data = Title();
  if (data.memory_item >= data.names.size() || k < 0) return false;
  const std::vector<std::string> names = SplitTitleNames(data.names[data.memory_item]);
  if (static_cast<size_t>(k) >= names.size()) return false;
  TitleBalloonServices().DeleteBalloon();
  return TitleScriptServices().CallScriptLabel(names[size_t(k)].c_str(), label ? label : "");
}

bool CallVisual(int32_t index) {
  const TitleData& data = Title();
  if (static_cast<uint32_t>(index) >= data.names.size()) return false;
  TitleBalloonServices().DeleteBalloon();
  // "normal" must exist even if the entry has a label of its own, since it is the fallback.
  if (!TitleScriptServices().ScriptHasLabel("title_cg", "normal")) return false;
  const std::string first = SplitTitleNames(data.names[size_t(index)]).front();
  const std::string label =
      TitleScriptServices().ScriptHasLabel("title_cg", first.c_str()) ? first : "normal";
  return TitleScriptServices().CallScriptLabel("title_cg", label.c_str());
}
