// The log of a run that did not end cleanly, kept beside the log as
// "ostrawen_9.old.log" before start-up empties the log, so the notice about
// that run can point the player at it.
#pragma once

// Copies the log there (replacing an older copy) and remembers the copy's
// path; false when there is no log or the copy cannot be written (nothing is
// remembered then). Does not make the log path known: lines logged meanwhile
// go only to the debugger output. ResetLogFilePath forgets the copy's path.
bool KeepPreviousLog();
// The copy KeepPreviousLog made in this run, or an empty text.
const wchar_t* KeptLogFilePath();
