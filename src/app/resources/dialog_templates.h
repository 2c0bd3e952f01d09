// The program's own dialog templates, as the dialog layer takes them.
#pragma once

// Resource ids of the dialogs built here.
constexpr int IDD_ABOUT = 105;
constexpr int IDD_NOTICE = 144;
constexpr int IDD_DISPLAY_ERROR = 256;

// Registers every template above with the dialog layer (again: replaces).
// Start-up calls it once; each dialog's runner calls it too, so a dialog
// never misses its template.
void RegisterAppDialogTemplates();
