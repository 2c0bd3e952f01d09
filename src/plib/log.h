// The program log: one text file in the user folder ("ostrawen_9.log"), every
// line also sent to the debugger output. Each line opens, appends to and closes
// the file, so the file is complete even when the process dies.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// On by default. The formatted writers (LogPrintf, LogPrintfW, LogText) and the
// log stream test it; AppendLogText does not. A caller that probes for files
// that may be missing saves it, turns it off and restores it afterwards.
extern std::atomic<int32_t> LogEnabled;

// Longest formatted line before "\r\n" is added; longer lines are cut.
constexpr size_t kLogLineMax = 65531;

// The log file's full path (wide, the game's backslash form). Computed on the
// first call and kept; until then lines reach only the debugger output.
const wchar_t* GetLogFilePath();
// Forgets the computed path, the early lines kept and whether the header
// was written, so the next GetLogFilePath computes it again (tests that
// point HOME at a fresh folder).
void ResetLogFilePath();
// True once GetLogFilePath has computed the path.
bool LogFilePathKnown();
// Empties the log file (making the user folder when needed), as start-up does
// before anything is logged. False when the file cannot be made: that is said
// on the standard error, and from then on every log line goes there too, so
// nothing is lost without a word.
bool RecreateLogFile();
// True after RecreateLogFile failed (log lines also go to the standard error).
bool LogGoesToStandardError();

// A line that may arrive before start-up has recreated the log and written
// its header (the settings are read before that): it reaches the debugger
// output at once and the file after the header, instead of a file that is
// about to be emptied. Once the header is out it is written like any line.
// At most kHeldLogLines lines are kept; later ones reach only the debugger
// output.
void LogEarlyLine(const char* line);
constexpr size_t kHeldLogLines = 256;

// The raw writer: nothing for a null or empty text; otherwise the debugger
// output, then the log file when its path is known. Failures are silent.
void AppendLogText(const char* text);
// AppendLogText without a line end, when LogEnabled is set.
void LogText(const char* text);
// Formats a line (byte text, printf rules), appends "\r\n" and writes it.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintfV(const char* format, va_list args);
// The wide twin. The format follows the Windows wide-format convention, so
// callers write it as they would there: %s and %c take wide text and a wide
// character, %S and %C byte text and a byte character (%ls, %hs also work).
// The line is converted to the ANSI code page (932); a line that cannot be
// converted is not written.
void LogPrintfW(const wchar_t* format, ...);
void LogPrintfWV(const wchar_t* format, va_list args);

// The header lines of the log: product and version, time, executable path,
// user folder and log path, then the early lines kept until now. Written once
// at start-up.
void WriteLogHeader();

// Time line of the header. When have_bias is true `bias_minutes` is the
// standard bias of the local zone (UTC = local + bias) and the fields are local
// time; otherwise they are UTC and the line ends with "Z". Writes at most
// `size` bytes with the terminator; returns `out`.
struct log_time_t {
  int year, month, day, hour, minute, second;
};
char* FormatLogTimeLine(char* out, size_t size, const log_time_t& time, bool have_bias, int32_t bias_minutes);
// Product line of the header for a description and version parts.
char* FormatLogProductLine(char* out, size_t size, const char* description, int major, int minor, int third);
