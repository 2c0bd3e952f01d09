#include "plib/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/base/report.h"
#include "platform/base/text_codec.h"
#include "platform/base/wsprintf.h"
#include "plib/file_load.h"
#include "plib/module_info.h"
#include "plib/previous_log.h"
#include "plib/resource_path.h"
#include "plib/safe_save.h"

std::atomic<int32_t> LogEnabled{1};

namespace {

constexpr size_t kLogPathSize = 32768;
constexpr size_t kNarrowBufferSize = 65535;
constexpr size_t kWideBufferSize = 65535;
constexpr size_t kConvertedBufferSize = 65536;

// The mutex also keeps lines from different threads whole in the file.
struct log_file_t {
  std::mutex mutex;
  // Not zero-filled: only the text up to its terminator is ever read.
  wchar_t path[kLogPathSize];
  bool header_written = false;
  bool to_stderr = false;         // the file could not be made
  std::vector<std::string> held;  // early lines waiting for the header

  log_file_t() { path[0] = 0; }
};

log_file_t& log_file() {
  static log_file_t* file = new log_file_t;  // lives to the very end: globals log while they die
  return *file;
}

// Opened, appended to and closed for every line, so the file is whole even
// when the process dies.
void write_to_file(const wchar_t* path, const char* text, size_t length) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

// Writes a line to the file, and to the standard error when the file could
// not be made. The caller holds the file's lock.
void write_out(log_file_t& file, const char* text, size_t length) {
  if (file.to_stderr) {
    const std::string utf8 = platform::cp932_to_utf8(std::string_view(text, length));
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
  if (file.path[0] == 0) return;
  // Logging a failure must not change the error code the caller reports next.
  DWORD saved_error = GetLastError();
  write_to_file(file.path, text, length);
  SetLastError(saved_error);
}

// The format buffers of a thread, made on its first line: a thread started
// with a small stack can log too, and no line allocates.
struct line_buffers_t {
  char narrow[kNarrowBufferSize];
  wchar_t wide[kWideBufferSize];
  char converted[kConvertedBufferSize];
};

line_buffers_t& line_buffers() {
  thread_local std::unique_ptr<line_buffers_t> buffers;
  // Not zero-filled: every buffer is written before it is read.
  if (!buffers) buffers = std::make_unique_for_overwrite<line_buffers_t>();
  return *buffers;
}

// A file of the user folder named after the product ("%s.log", "%s.old.log").
bool user_log_path(const wchar_t* name_format, wchar_t (&out)[kPathBufferSize]) {
  wchar_t name[64];
  platform::format_wide(name, 64, name_format, kProductNameW);
  return FormatUserPathW(out, USER_FOLDER::USER_ANY, name) != nullptr;
}

std::wstring& kept_log_path() {
  static std::wstring* path = new std::wstring;  // read by the notice until the very end
  return *path;
}

}  // namespace

const wchar_t* GetLogFilePath() {
  log_file_t& file = log_file();
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    if (file.path[0] != 0) return file.path;
  }
  // Built outside the lock: the path service logs its own failures.
  wchar_t full[kPathBufferSize];
  if (user_log_path(L"%s.log", full)) {
    std::lock_guard<std::mutex> lock(file.mutex);
    if (file.path[0] == 0) {
      // Not wcsncpy: it pads the rest of the 128 KB with zeros.
      const size_t length = std::min(std::wcslen(full), kLogPathSize - 1);
      std::wmemcpy(file.path, full, length);
      file.path[length] = 0;
    }
  }
  return file.path;
}

void ResetLogFilePath() {
  log_file_t& file = log_file();
  std::lock_guard<std::mutex> lock(file.mutex);
  file.path[0] = 0;
  file.header_written = false;
  file.to_stderr = false;
  file.held.clear();
  kept_log_path().clear();
}

bool LogFilePathKnown() {
  log_file_t& file = log_file();
  std::lock_guard<std::mutex> lock(file.mutex);
  return file.path[0] != 0;
}

bool RecreateLogFile() {
  const wchar_t* path = GetLogFilePath();
  if (*path && SaveFileSafely(path, nullptr, 0, false)) return true;
  const DWORD error = GetLastError();
  const std::string where = *path ? platform::wide_to_utf8(path) : std::string("(no user folder)");
  std::fprintf(stderr,
               "ostrawen_9: the log file %s cannot be written (system error %u); log lines follow here.\n",
               where.c_str(), static_cast<unsigned>(error));
  log_file_t& file = log_file();
  std::lock_guard<std::mutex> lock(file.mutex);
  file.to_stderr = true;
  return false;
}

bool KeepPreviousLog() {
  kept_log_path().clear();
  wchar_t log_path[kPathBufferSize];
  wchar_t old_path[kPathBufferSize];
  if (!user_log_path(L"%s.log", log_path) || !user_log_path(L"%s.old.log", old_path)) return false;
  if (GetFileAttributesW(log_path) == INVALID_FILE_ATTRIBUTES) return false;
  const loaded_file_t log = LoadFileOwned(log_path);
  if (!log) return false;
  if (!SaveFileSafely(old_path, log.data(), log.size(), true)) return false;
  kept_log_path() = old_path;
  return true;
}

const wchar_t* KeptLogFilePath() { return kept_log_path().c_str(); }

bool LogGoesToStandardError() {
  log_file_t& file = log_file();
  std::lock_guard<std::mutex> lock(file.mutex);
  return file.to_stderr;
}

void LogEarlyLine(const char* line) {
  if (!line) return;
  log_file_t& file = log_file();
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    if (!file.header_written) {
      std::string text = std::string(line) + "\r\n";
      OutputDebugStringA(text.c_str());
      if (file.held.size() < kHeldLogLines) file.held.push_back(std::move(text));
      return;
    }
  }
  LogPrintf("%s", line);
}

void AppendLogText(const char* text) {
  if (!text || !*text) return;
  OutputDebugStringA(text);
  log_file_t& file = log_file();
  std::lock_guard<std::mutex> lock(file.mutex);
  write_out(file, text, std::strlen(text));
}

void LogText(const char* text) {
  if (LogEnabled) AppendLogText(text);
}

void LogPrintfV(const char* format, va_list args) {
  if (!LogEnabled || !format) return;
  char* line = line_buffers().narrow;
  int n = std::vsnprintf(line, kLogLineMax + 1, format, args);
  if (n < 0) return;
  size_t length = std::min(static_cast<size_t>(n), kLogLineMax);
  std::memcpy(line + length, "\r\n", 3);
  AppendLogText(line);
}

void LogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintfV(format, args);
  va_end(args);
}

namespace {
// The platform layers report their failures into the log from the start.
[[maybe_unused]] const bool kPlatformReportsLogged = (platform::set_report_sink(&LogPrintfV), true);
}  // namespace

void LogPrintfWV(const wchar_t* format, va_list args) {
  if (!LogEnabled || !format) return;
  wchar_t* line = line_buffers().wide;
  size_t length = platform::vformat_wide(line, kLogLineMax + 1, format, args);
  std::wmemcpy(line + length, L"\r\n", 3);
  char* converted = line_buffers().converted;
  int n =
      WideCharToMultiByte(CP_THREAD_ACP, 0, line, -1, converted, kConvertedBufferSize - 1, nullptr, nullptr);
  if (n <= 0) return;
  converted[n] = 0;
  AppendLogText(converted);
}

void LogPrintfW(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintfWV(format, args);
  va_end(args);
}

char* FormatLogTimeLine(char* out, size_t size, const log_time_t& t, bool have_bias, int32_t bias_minutes) {
  if (!have_bias) {
    std::snprintf(out, size, "Time:            %04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return out;
  }
  // UTC = local + bias, so the offset from UTC is the negated bias. The sign is
  // kept apart from the hours so that a zone less than an hour behind UTC
  // still shows its minus sign.
  int64_t offset = -static_cast<int64_t>(bias_minutes);
  char sign = offset < 0 ? '-' : '+';
  int64_t magnitude = offset < 0 ? -offset : offset;
  std::snprintf(out, size, "Time:            %04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", t.year, t.month,
                t.day, t.hour, t.minute, t.second, sign, static_cast<long long>(magnitude / 60),
                static_cast<long long>(magnitude % 60));
  return out;
}

char* FormatLogProductLine(char* out, size_t size, const char* description, int major, int minor, int third) {
  char letter = third == 0 ? ' ' : static_cast<char>(96 + third);
  std::snprintf(out, size, "Product:         %s%s%s%s Ver.%d.%02d%c%s", description ? description : "", "",
                "", "", major, minor, letter, "");
  return out;
}

void WriteLogHeader() {
  char line[1024];
  const VS_FIXEDFILEINFO* version = GetExecutableVersion();
  int major = 0, minor = 0, third = 0;
  if (version) {
    major = static_cast<int>(version->dwProductVersionMS >> 16);
    minor = static_cast<int>(version->dwProductVersionMS & 0xFFFF);
    third = static_cast<int>(version->dwProductVersionLS >> 16);
  }
  LogPrintf("%s", FormatLogProductLine(line, sizeof line, GetProductDescription(), major, minor, third));

  std::time_t now = std::time(nullptr);
  struct tm local;
  tzset();
  if (localtime_r(&now, &local)) {
    // `timezone` is the standard (not daylight-saving) offset west of UTC.
    log_time_t t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour,        local.tm_min,     local.tm_sec};
    LogPrintf("%s", FormatLogTimeLine(line, sizeof line, t, true, static_cast<int32_t>(timezone / 60)));
  } else {
    struct tm utc;
    gmtime_r(&now, &utc);
    log_time_t t{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
    LogPrintf("%s", FormatLogTimeLine(line, sizeof line, t, false, 0));
  }

  LogPrintf("ExecutePath:     %s", GetModulePath().c_str());
  LogPrintfW(L"WritePath:       %s", GetUserPathW(USER_FOLDER::USER_ANY, L""));
  LogPrintfW(L"LogPath:         %s", GetLogFilePath());

  // The early lines reached the debugger output when they came.
  std::vector<std::string> held;
  log_file_t& file = log_file();
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    file.header_written = true;
    held.swap(file.held);
  }
  std::lock_guard<std::mutex> lock(file.mutex);
  for (const std::string& text : held) write_out(file, text.data(), text.size());
}
