// Downloading an announced update: every file is fetched over https only,
// into the download folder, and must match the size and SHA-256 digest the
// reply announced before the installer may be started.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/online/update_check.h"

class HttpClient;

struct update_file_t {
  std::string url;
  std::string name;  // the part after the last "/" or "\"
  uint64_t size = 0;
  std::string sha256;  // lower-case hex
};

// The download folder: the temporary folder's "ostrawen_9/update".
std::string DownloadFolder();
// Deletes every file (not sub-folders) in the download folder.
void ClearDownloadFolder();

// The files a reply announces, each with its size and digest; false (with a
// reason) when a file lacks them, is not https, names no file or when the
// "exec" file is not among them.
bool BuildUpdateFileList(const update_reply_t& reply, std::vector<update_file_t>* files, std::string* reason);

// How a download ended.
enum class download_result_t { done, aborted, create_failed, download_failed };

struct download_progress_t {
  std::string file_name;
  uint64_t file_bytes = 0;
  uint64_t file_size = 0;
  int permille = 0;  // of all files
};

// Downloads files in order into the download folder and checks each one.
// progress is called as bytes arrive; abort stops at the next piece. On
// failure *failed names the file (create_failed) or the address.
download_result_t DownloadUpdateFiles(HttpClient& client, const std::vector<update_file_t>& files,
                                      const std::atomic<bool>& abort,
                                      const std::function<void(const download_progress_t&)>& progress,
                                      std::string* failed);

// Starts the downloaded file name of the download folder directly (an
// argument vector, no shell) with the folder as working directory.
bool StartInstaller(const std::string& name);
