// The message window commands and the message text helpers, in registration
// order; the wrappers take the scripts' argument orders.
#include "script/api/script_bindings.h"
#include "script/host/script_host.h"
#include "script/message/message_commands.h"
#include "script/text/text_layout.h"

namespace {

// A script file of the script folder, run once per state.
bool include(const char* file) {
  // A null file name never reaches ResolveScriptPath, and a path that was not found never reaches
  // LoadScript; both cases answer false.
  const char* path = file ? ResolveScriptPath(file) : nullptr;
  return path && LoadScript(path);
}

// The script gives the size first, while the command wants weight, italic and then size. Numbers
// and bools convert into each other without an error, so a slip in this order would still compile.
void font(float size, int32_t weight, bool italic, bool underline, bool strike_out, const char* face,
          int32_t red, int32_t green, int32_t blue) {
  Script_font(weight, italic, size, underline, strike_out, face, red, green, blue);
}

// Swaps the last two arguments: (3, 1.5, true) from the script becomes Script_page(3, true, 1.5).
void page(int32_t number, double voice_seconds, bool record_read) {
  Script_page(number, record_read, voice_seconds);
}

// A null text is measured as an empty one. The length is the size of what Script_GetMsgLength
// returns.
int32_t message_length(const char* text) {
  return static_cast<int32_t>(Script_GetMsgLength(text ? text : "").size());
}

DECLARE_SCRIPT_FUNCTION_NAME(_include)
DECLARE_SCRIPT_FUNCTION_NAME(_text)
DECLARE_SCRIPT_FUNCTION_NAME(_font)
DECLARE_SCRIPT_FUNCTION_NAME(_frame)
DECLARE_SCRIPT_FUNCTION_NAME(_name)
DECLARE_SCRIPT_FUNCTION_NAME(_page)
DECLARE_SCRIPT_FUNCTION_NAME(_setbgcolor)
DECLARE_SCRIPT_FUNCTION_NAME(_GetTextColumn)
DECLARE_SCRIPT_FUNCTION_NAME(_GetMsgLength)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_include, include),
    SCRIPT_FUNCTION_ROW(_text, Script_text),
    SCRIPT_FUNCTION_ROW(_font, font),
    SCRIPT_FUNCTION_ROW(_frame, Script_frame),
    SCRIPT_FUNCTION_ROW(_name, Script_name),
    SCRIPT_FUNCTION_ROW(_page, page),
    SCRIPT_FUNCTION_ROW(_setbgcolor, Script_setbgcolor),
    SCRIPT_FUNCTION_ROW(_GetTextColumn, Script_GetTextColumn),
    SCRIPT_FUNCTION_ROW(_GetMsgLength, message_length),
};

}  // namespace

// The span views a static table and outlives the call.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::MessageCommandFunctions() {
  return kRows;
}
