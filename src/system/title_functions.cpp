// The title's script functions: its data files, the title screen, the memory
// scenes and flags, and the title modes and pages.
#include "system/title_functions.h"

#include "plib/log.h"
#include "plib/resource_path.h"
#include "script/api/script_bindings.h"
#include "system/title_data.h"
#include "system/title_process.h"
#include "system/title_resource_path.h"
#include "system/title_state.h"

namespace {

// A loader's result, with its log line on failure.
bool logged(bool result, const char* error) {
  // Hands the result through unchanged, so each loader call can be wrapped in the return statement
  // and the script still sees success or failure.
  if (!result) LogPrintf("%s", error);
  return result;
}

// A null name from the script is looked up as an empty one.
const char* data_path(const char* name) {
  return TitleResourcePath(int32_t(RESOURCE_FOLDER::DATA), name ? name : "");
}

bool ScriptLoadScrambleData(const char* name) {
  // A failed load leaves the previous scramble code in place. This has to succeed before
  // ScriptLoadFlagData, which can't decode the names without the code.
  return logged(LoadTitleScrambleData(data_path(name)), "Title: LoadScranbleCode error.");
}
bool ScriptLoadNameData(const char* name) {
  // Also needed before the flag data, since each name entry gets one flag byte. Loading names
  // again doesn't resize flags that already exist; the flag data has to be loaded again for that.
  return logged(LoadTitleNameData(data_path(name)), "Title: LoadName error.");
}
bool ScriptLoadBalloonData(const char* name) {
  // A missing balloon file counts as success and logs nothing; a file shorter than one record is
  // an error.
  return logged(LoadTitleBalloonData(data_path(name)), "Title: LoadBalloon error.");
}
bool ScriptLoadPageData(const char* name) {
  // Success also resets the title mode to none, so a script has to choose the mode after this
  // call, or the page functions have no entry to work on.
  return logged(LoadTitlePageData(data_path(name)), "Title: LoadPage error.");
}
bool ScriptLoadFlagData(int32_t number) {
  const wchar_t* path = GetUserPathW(USER_FOLDER::SAVE, number);
  // The null check comes first, so without a path the current flags and their stored path stay
  // untouched. A path whose file doesn't exist yet still succeeds, with all flags clear, once the
  // code and names are loaded.
  return logged(path && LoadTitleFlagData(path), "Title: LoadFlag error.");
}

bool ScriptAddTitleItem(const char* item, int32_t number, const char* animation) {
  return logged(LoadTitleItems(item, number, animation), "Title: AddItem error.");
}

void CaptureVisual(int32_t) {}

// Takes the three texts only to match the script's argument list; just the index is passed on.
void ScriptCallVisual(int32_t index, const char*, const char*, const char*) { CallVisual(index); }

void ScriptMeMenu(int32_t index, const char* t1, const char* t2, const char* t3, const char* t4,
                  const char* t5, const char* t6, const char* t7, const char* t8) {
  // Gathers the separate script arguments into the array that MeMenu takes. The array lives only
  // for this call, so MeMenu must not keep a pointer to it.
  const char* const texts[8] = {t1, t2, t3, t4, t5, t6, t7, t8};
  MeMenu(index, texts);
}

void ScriptMeCall(int32_t k, const char* label) { MeCall(k, label); }

bool CheckFlag(const char* name) { return FindFlag(name); }

// Both directions wrap within the current mode's pages: with 3 pages, going back from page 1 shows
// page 3. Without a mode or a page maximum they do nothing.
void BackTitlePage() { StepTitlePage(-1); }
void NextTitlePage() { StepTitlePage(1); }

// Each name declared here is used again as the first argument of a row in kRows, so a new script
// function needs both entries with the same spelling. The second argument is the C++ function
// called, which may have another name.
DECLARE_SCRIPT_FUNCTION_NAME(LoadTitleScranbleData)
DECLARE_SCRIPT_FUNCTION_NAME(LoadTitleNameData)
DECLARE_SCRIPT_FUNCTION_NAME(LoadTitleBalloonData)
DECLARE_SCRIPT_FUNCTION_NAME(LoadTitlePageData)
DECLARE_SCRIPT_FUNCTION_NAME(LoadTitleFlagData)
DECLARE_SCRIPT_FUNCTION_NAME(ExitTitle)
DECLARE_SCRIPT_FUNCTION_NAME(InitTitle)
DECLARE_SCRIPT_FUNCTION_NAME(_ExecTitle)
DECLARE_SCRIPT_FUNCTION_NAME(CaptureTitle)
DECLARE_SCRIPT_FUNCTION_NAME(InitMouse)
DECLARE_SCRIPT_FUNCTION_NAME(ActiveMouse)
DECLARE_SCRIPT_FUNCTION_NAME(BeginAddTitleItem)
DECLARE_SCRIPT_FUNCTION_NAME(EndAddTitleItem)
DECLARE_SCRIPT_FUNCTION_NAME(_AddTitleItem)
DECLARE_SCRIPT_FUNCTION_NAME(CaptureVisual)
DECLARE_SCRIPT_FUNCTION_NAME(_CallVisual)
DECLARE_SCRIPT_FUNCTION_NAME(_MeMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_MeCall)
DECLARE_SCRIPT_FUNCTION_NAME(GetSave99Flag)
DECLARE_SCRIPT_FUNCTION_NAME(SetSave99Flag)
DECLARE_SCRIPT_FUNCTION_NAME(CheckFlag)
DECLARE_SCRIPT_FUNCTION_NAME(SetTitleMode)
DECLARE_SCRIPT_FUNCTION_NAME(SetTitlePageMax)
DECLARE_SCRIPT_FUNCTION_NAME(SetTitlePage)
DECLARE_SCRIPT_FUNCTION_NAME(BackTitlePage)
DECLARE_SCRIPT_FUNCTION_NAME(NextTitlePage)
DECLARE_SCRIPT_FUNCTION_NAME(GetTitleMode)
DECLARE_SCRIPT_FUNCTION_NAME(GetTitlePage)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(LoadTitleScranbleData, ScriptLoadScrambleData),
    SCRIPT_FUNCTION_ROW(LoadTitleNameData, ScriptLoadNameData),
    SCRIPT_FUNCTION_ROW(LoadTitleBalloonData, ScriptLoadBalloonData),
    SCRIPT_FUNCTION_ROW(LoadTitlePageData, ScriptLoadPageData),
    SCRIPT_FUNCTION_ROW(LoadTitleFlagData, ScriptLoadFlagData),
    SCRIPT_FUNCTION_ROW(ExitTitle, ExitTitle),
    SCRIPT_FUNCTION_ROW(InitTitle, InitTitle),
    SCRIPT_FUNCTION_ROW(_ExecTitle, ExecTitle),
    SCRIPT_FUNCTION_ROW(CaptureTitle, CaptureTitle),
    SCRIPT_FUNCTION_ROW(InitMouse, InitMouse),
    SCRIPT_FUNCTION_ROW(ActiveMouse, ActiveMouse),
    SCRIPT_FUNCTION_ROW(BeginAddTitleItem, BeginAddTitleItem),
    SCRIPT_FUNCTION_ROW(EndAddTitleItem, EndAddTitleItem),
    SCRIPT_FUNCTION_ROW(_AddTitleItem, ScriptAddTitleItem),
    SCRIPT_FUNCTION_ROW(CaptureVisual, CaptureVisual),
    SCRIPT_FUNCTION_ROW(_CallVisual, ScriptCallVisual),
    SCRIPT_FUNCTION_ROW(_MeMenu, ScriptMeMenu),
    SCRIPT_FUNCTION_ROW(_MeCall, ScriptMeCall),
    SCRIPT_FUNCTION_ROW(GetSave99Flag, GetSave99Flag),
    SCRIPT_FUNCTION_ROW(SetSave99Flag, SetSave99Flag),
    SCRIPT_FUNCTION_ROW(CheckFlag, CheckFlag),
    SCRIPT_FUNCTION_ROW(SetTitleMode, SetTitleMode),
    SCRIPT_FUNCTION_ROW(SetTitlePageMax, SetTitlePageMax),
    SCRIPT_FUNCTION_ROW(SetTitlePage, SetTitlePage),
    SCRIPT_FUNCTION_ROW(BackTitlePage, BackTitlePage),
    SCRIPT_FUNCTION_ROW(NextTitlePage, NextTitlePage),
    SCRIPT_FUNCTION_ROW(GetTitleMode, GetTitleMode),
    SCRIPT_FUNCTION_ROW(GetTitlePage, GetTitlePage),
};

}  // namespace

// The span only refers to the static table, so it stays valid after the call and the caller has
// nothing to free.
std::span<const plovik::script_api::script_function_row_t> TitleScriptFunctions() { return kRows; }
