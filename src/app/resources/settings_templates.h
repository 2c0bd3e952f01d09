// Templates of the settings dialog, its five pages, the message position
// dialog and the voice volume popup.
#pragma once

constexpr int IDD_SETTINGS = 163;
constexpr int IDD_SOUND_PAGE = 137;
constexpr int IDD_MESSAGE_PAGE = 166;
constexpr int IDD_VOICE_PAGE = 253;
constexpr int IDD_MISC_PAGE = 145;
constexpr int IDD_SYSTEM_PAGE = 167;
constexpr int IDD_MESSAGE_POSITION = 258;
constexpr int IDD_VOICE_VOLUME = 247;

constexpr int IDC_SETTINGS_TAB = 1067;

// Registers every template above with the dialog layer (again: replaces).
void RegisterSettingsDialogTemplates();
