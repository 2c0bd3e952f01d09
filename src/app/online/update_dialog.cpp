/*
 * Runs the interactive update on the main thread while a worker thread downloads. CheckForUpdate
 * queries the server, asks the user, fills g_pending_files and opens the modal dialog;
 * WM_INITDIALOG copies that list into g_job and starts RunJob. The worker leaves progress and its
 * result in the job, and a 100 ms timer collects them through PollJob, which ends the dialog with
 * 1 or 3. Cancelling just raises the abort flag, and the dialog then closes through the same timer
 * path.
 */
#include "app/online/update_dialog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/online/update_check.h"
#include "app/online/update_download.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/wininet/http_client.h"
#include "plib/log.h"
#include "plib/module_info.h"

namespace {

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;

constexpr int kStatusText = 1098;
constexpr int kProgressBar = 1099;
constexpr UINT_PTR kPollTimer = 1;

// The ANSI dialog and message box calls here take code page 932, while the literals are UTF-8, so
// each literal passes through this first.
std::string Text(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// What the worker shares with the dialog; the dialog alone touches controls.
struct download_job_t {
  // Filled before the worker starts and not changed afterwards, so the worker reads it without the
  // lock.
  std::vector<update_file_t> files;
  std::atomic<bool> abort{false};
  std::atomic<bool> finished{false};
  // Guards progress, progress_changed, result and failed while the worker runs. After the join the
  // main thread reads result and failed without it.
  std::mutex mutex;
  download_progress_t progress;
  bool progress_changed = false;
  download_result_t result = download_result_t::aborted;
  std::string failed;
  std::thread worker;
  // Set by the main thread when it joins the worker; starts the one-second wait before closing.
  std::chrono::steady_clock::time_point finished_at;
};

std::unique_ptr<download_job_t> g_job;  // the job of the open dialog (main thread)
// Carries the file list from CheckForUpdate into WM_INITDIALOG, since the creation parameter is
// already used for the caption.
std::vector<update_file_t> g_pending_files;

// Body of the worker thread. It makes its own client, set to https only, and touches no window:
// everything it has to say goes into the job.
void RunJob(download_job_t* job) {
  HttpClient client;
  ConfigureUpdateClient(client, true);
  std::string failed;
  const download_result_t result = DownloadUpdateFiles(
      client, job->files, job->abort,
      [job](const download_progress_t& progress) {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->progress = progress;
        job->progress_changed = true;
      },
      &failed);
  client.Close();
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->result = result;
    job->failed = failed;
  }
  // Must come last: once PollJob sees this flag it joins the thread and reads the result, which
  // has to be stored by then.
  job->finished = true;
}

void ShowProgress(HWND dialog, const download_progress_t& progress) {
  const std::string done = FormatByteSize(static_cast<int64_t>(progress.file_bytes));
  const std::string size = FormatByteSize(static_cast<int64_t>(progress.file_size));
  char text[1024];
  // Permille gives one decimal without floating point: 437 is shown as 43.7%.
  std::snprintf(
      text, sizeof text, Text("%s をダウンロードしています(%s/%s)\n%d.%01d%% 完了しました。").c_str(),
      progress.file_name.c_str(), done.c_str(), size.c_str(), progress.permille / 10, progress.permille % 10);
  SetDlgItemTextA(dialog, kStatusText, text);
  SendDlgItemMessageA(dialog, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(progress.permille), 0);
}

// Called by the poll timer: mirrors progress and ends the dialog when done.
void PollJob(HWND dialog) {
  download_job_t* job = g_job.get();
  if (job == nullptr) return;
  download_progress_t progress;
  bool changed = false;
  {
    // Takes a copy under the lock and updates the controls after releasing it, so the worker never
    // waits for the window.
    std::lock_guard<std::mutex> lock(job->mutex);
    changed = job->progress_changed;
    job->progress_changed = false;
    progress = job->progress;
  }
  if (changed) ShowProgress(dialog, progress);
  if (!job->finished) return;
  // Joins on the first tick after the worker has finished. Later ticks find the thread no longer
  // joinable, so finished_at keeps its first value.
  if (job->worker.joinable()) {
    job->worker.join();
    job->finished_at = std::chrono::steady_clock::now();
  }
  switch (job->result) {
    case download_result_t::done:
      // The finished state stays visible for a second before the dialog closes.
      if (std::chrono::steady_clock::now() - job->finished_at >= std::chrono::seconds(1)) {
        platform::dialog::KillTimer(dialog, kPollTimer);
        EndDialog(dialog, 1);
      }
      return;
    case download_result_t::aborted:
      platform::dialog::KillTimer(dialog, kPollTimer);
      ClearDownloadFolder();
      EndDialog(dialog, 3);
      return;
    case download_result_t::create_failed:
    case download_result_t::download_failed: {
      // The timer has to stop before the message box opens: the box runs its own message loop, and
      // further ticks would enter this case again and stack up more boxes.
      platform::dialog::KillTimer(dialog, kPollTimer);
      const char* format = job->result == download_result_t::create_failed
                               ? "%s の作成に失敗しました。\nアップデートを中断します。"
                               : "%s のダウンロードでエラーが発生しました。\nアップデートを中断します。";
      char text[2048];
      std::snprintf(text, sizeof text, Text(format).c_str(), job->failed.c_str());
      LogPrintf("%s\r\n", text);
      MessageBoxA(dialog, text, Text("エラー").c_str(), MB_ICONERROR);
      EndDialog(dialog, 3);
      return;
    }
  }
}

}  // namespace

void RegisterUpdateDialogTemplate() {
  platform::dialog::dialog_template_t made;
  made.id = IDD_UPDATE_DOWNLOAD;
  made.caption = Text("更新プログラムをダウンロードしています...");
  made.font_face = Text("メイリオ");
  made.point_size = 8;
  made.cx = 268;
  made.cy = 84;
  made.controls = {
      control_template_t{control_kind_t::static_text, kStatusText, "", 11, 12, 246, 18,
                         WS_VISIBLE | SS_CENTER},
      control_template_t{control_kind_t::progress_bar, kProgressBar, "", 8, 36, 252, 13, WS_VISIBLE},
      control_template_t{control_kind_t::push_button, IDCANCEL, Text("キャンセル"), 106, 60, 54, 18,
                         WS_VISIBLE | WS_TABSTOP},
  };
  platform::dialog::RegisterDialogTemplate(std::move(made));
}

INT_PTR DownloadDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (lparam != 0) platform::dialog::SetWindowTextA(dialog, reinterpret_cast<const char*>(lparam));
      // PBM_SETRANGE takes the minimum in the low word and the maximum in the high word: 0 to
      // 1000, so permille values can be set as positions directly.
      SendDlgItemMessageA(dialog, kProgressBar, PBM_SETRANGE, 0, static_cast<LPARAM>(1000) << 16);
      SendDlgItemMessageA(dialog, kProgressBar, PBM_SETSTEP, 1, 0);
      g_job = std::make_unique<download_job_t>();
      g_job->files = g_pending_files;
      // The job must be stored and its file list copied before this, because the thread starts
      // reading both at once.
      g_job->worker = std::thread(RunJob, g_job.get());
      platform::dialog::SetTimer(dialog, kPollTimer, 100);
      return 1;
    }
    case WM_TIMER:
      if (wparam == kPollTimer) PollJob(dialog);
      return 1;
    case WM_COMMAND:
      // Once abort is set, further cancel requests are ignored, so the question does not come back
      // while the worker winds down.
      if (LOWORD(wparam) == IDCANCEL && g_job != nullptr && !g_job->abort) {
        if (MessageBoxA(dialog, Text("アップデートを中断しますか？").c_str(), Text("確認").c_str(),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
          MessageBoxA(dialog,
                      Text("環境設定でアップデートのチェックを行わないようにすることが出来ます。").c_str(),
                      Text("お知らせ").c_str(), MB_ICONINFORMATION);
          g_job->abort = true;
        }
      }
      return 1;
    case WM_CLOSE:
      return DownloadDialogProc(dialog, WM_COMMAND, IDCANCEL, 0);
    case WM_DESTROY:
      if (g_job != nullptr) {
        // The worker stops at its next piece; nothing it wrote is started.
        g_job->abort = true;
        // The join has to precede the reset: RunJob holds a raw pointer to the job, and destroying
        // a std::thread that is still joinable terminates the program.
        if (g_job->worker.joinable()) g_job->worker.join();
        g_job.reset();
      }
      return 0;
    default:
      return 0;
  }
}

int CheckForUpdate(HWND owner) {
  ClearDownloadFolder();
  if (UpdateServerMissing()) return 0;
  HttpClient client;
  std::string reply_text;
  // Demands https, because the digests in this reply decide which files are accepted later.
  if (!QueryUpdateVersion(client, &reply_text, true)) {
    client.Close();
    return 0;
  }
  client.Close();
  const update_reply_t reply = ParseUpdateReply(reply_text.c_str());
  const std::string version = UpdateVersionText(reply);
  char question[1024];
  std::snprintf(question, sizeof question, Text("%s が見つかりました。\nアップデートを行いますか？").c_str(),
                version.c_str());
  if (MessageBoxA(owner, question, Text("確認").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    MessageBoxA(owner, Text("環境設定でアップデートのチェックを行わないようにすることが出来ます。").c_str(),
                Text("お知らせ").c_str(), MB_ICONINFORMATION);
    return 0;
  }
  std::string reason;
  if (!BuildUpdateFileList(reply, &g_pending_files, &reason)) {
    LogPrintf("update refused: %s\r\n", reason.c_str());
    return 0;
  }
  char caption[1024];
  std::snprintf(caption, sizeof caption, Text("%s をダウンロードしています...").c_str(), version.c_str());
  RegisterUpdateDialogTemplate();
  // Modal, so the caption buffer on this stack frame outlives the dialog that reads it.
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_UPDATE_DOWNLOAD), owner,
                                         DownloadDialogProc, reinterpret_cast<LPARAM>(caption));
  std::string exec = reply.first(kUpdateExec);
  // Reduces "exec" to the part after its last slash or backslash, as BuildUpdateFileList does, so
  // both arrive at the same file name: "a/b.exe" gives "b.exe".
  exec = exec.substr(exec.find_last_of("/\\") == std::string::npos ? 0 : exec.find_last_of("/\\") + 1);
  while (!exec.empty() && (exec.back() == '\r' || exec.back() == ' ')) exec.pop_back();
  g_pending_files.clear();
  // Only result 1, every file received and matched, leads to the installer; cancelling or a
  // failure ends with 3 and returns 0.
  return result == 1 && StartInstaller(exec) ? 1 : 0;
}
