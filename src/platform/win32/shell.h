// The shell services the program uses: opening a document, folder or web
// address with the desktop's default program, and the text clipboard.
#pragma once

#include <string>

#include "platform/win32/window_class.h"

// ShellExecuteA results: above 32 is success.
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// Opens `file` (a path or an address) with the desktop's opener, through an
// argument vector and never a shell. Only the verbs "open" and null are
// known; parameters are not passed (the program opens documents, not
// programs). Text that could read as an option (a leading '-') is refused.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

// The clipboard holds text (CF_TEXT, code page 932). SetClipboardData takes
// a zero-terminated block from LocalAlloc and owns it from then on;
// GetClipboardData returns a block the clipboard keeps until the next
// EmptyClipboard or CloseClipboard.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform::win32 {

// The program that opens documents (default "xdg-open"); tests name one of
// their own. Returns the previous one.
std::string SetShellOpener(std::string program);
// Waits for the opener processes started since the last wait (tests);
// returns how many ended with status 0, those already reaped included.
int WaitForShellOpeners();

}  // namespace platform::win32
