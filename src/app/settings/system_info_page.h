// The system information page (resource 167): processor, clock, memory, OS,
// the temporary folder's drive, video and sound card, and a detailed view
// with the whole log of this run that can be copied to the clipboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog/dialog.h"
#include "plib/system_information.h"

// "%d.%02dGHz" above 99,999 units of 10 kHz, else "%d.%02dMHz".
std::string FormatProcessorClock(uint32_t clock);
// "%d.%02d.%02d.%04d" of the four 16-bit parts, high to low.
std::string FormatDriverVersion(uint32_t high, uint32_t low);
// The drive (0 = A) of a temporary folder: its letter when it starts with
// one and a colon, else the drive whose mount point holds the folder; -1
// when none does.
int TempFolderDrive(const std::string& temp_path, const SystemInformation& info);

// Text and background of the detailed view (COLORREF).
constexpr uint32_t kDetailTextColor = 0xC8C8C8;
constexpr uint32_t kDetailBackColor = 0x1E1E1E;

void AttachInvalidateOnPaint(HWND window);
LRESULT InvalidateOnPaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

INT_PTR SystemInfoPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
