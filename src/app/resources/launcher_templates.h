// The launcher's dialog templates: the launcher itself, its environment page
// and its news page.
#pragma once

constexpr int IDD_LAUNCHER = 220;
constexpr int IDD_LAUNCHER_ENVIRONMENT = 221;
constexpr int IDD_LAUNCHER_NEWS = 222;

// Controls of the launcher and the news page (the environment page's are
// named where they are used).
constexpr int IDC_LAUNCHER_TAB = 1067;
constexpr int IDC_NEWS_BROWSER = 1094;

// The class id the news page's browser control is created from.
constexpr char kWebBrowserClassId[] = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Registers the three templates with the dialog layer (again: replaces).
void RegisterLauncherDialogTemplates();
