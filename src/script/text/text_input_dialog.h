// Dialog 261: the text input a script asks for (a prompt line, an edit field,
// OK and Cancel), answering the request the main window hands it.
#pragma once

#include "app/window/main_window.h"

constexpr int IDD_TEXT_INPUT = 261;
constexpr int IDC_TEXT_INPUT_PROMPT = 1327;
constexpr int IDC_TEXT_INPUT_EDIT = 1095;

void RegisterTextInputTemplate();
INT_PTR TextInputDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the dialog modally over `owner` for the request.
INT_PTR ShowTextInputDialog(HWND owner, INPUTTEXTINFO* request);
