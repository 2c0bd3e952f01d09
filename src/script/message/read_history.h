// The two histories that auto and skip rest on: which messages of each
// script were read (file 900) and which choices were taken (file 901), both
// in the user folder's save category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/message/history_format.h"

// The script name a history keys on: no folder, no extension.
std::string HistoryScriptName(std::string_view script);

// The read history. MarkMessageRead answers whether the message was new.
bool MarkMessageRead(const char* script, int64_t number);
bool SaveReadFlagsIfNew();
bool LoadReadFlags(const wchar_t* path);
bool SaveReadFlags(const wchar_t* path);
void ClearReadFlags();
bool CurrentMessageUnread();
int64_t CurrentMessage();
const std::vector<read_flags_entry_t>& ReadFlagsTable();

bool RecordChoice(const char* script, int64_t point, uint32_t value);
bool LoadChoiceHistory(const wchar_t* path);
bool SaveChoiceHistory(const wchar_t* path);
const std::vector<choice_history_entry_t>& ChoiceHistoryTable();

// The files' paths ("save\save%03d.dat" 900 and 901); tests point them
// elsewhere (null: the user folder's).
void SetHistoryPaths(const wchar_t* read_flags, const wchar_t* choices);
// Forgets both tables and their loaded flags (a new run).
void ForgetHistories();
// What a game reset clears: the current message and the dirty flag.
void ResetHistoryState();
