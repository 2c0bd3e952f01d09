// The program's own dialog templates, as the dialog layer takes them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/dialog/dialog.h"

// Resource ids of the dialogs built here.
constexpr int IDD_ABOUT = 105;
constexpr int IDD_NOTICE = 144;
constexpr int IDD_DISPLAY_ERROR = 256;

// Registers every template above with the dialog layer (again: replaces).
// Start-up calls it once; each dialog's runner calls it too, so a dialog
// never misses its template.
void RegisterAppDialogTemplates();

// Builders the template files share. Texts are written in the sources as
// UTF-8 and kept as code page 932, as the resources hold them.
std::string TemplateText(std::string_view utf8);
platform::dialog::control_template_t TemplateControl(platform::dialog::control_kind_t kind, int id,
                                                     std::string_view text, int16_t x, int16_t y, int16_t cx,
                                                     int16_t cy, DWORD style);
platform::dialog::dialog_template_t TemplateDialog(
    int id, std::string_view caption, std::string_view face, int points, int16_t cx, int16_t cy,
    std::initializer_list<platform::dialog::control_template_t> controls);
