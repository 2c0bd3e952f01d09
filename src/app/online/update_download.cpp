/*
 * Turns a parsed reply into a checked file list, downloads the files into one folder and starts
 * the installer from there. BuildUpdateFileList must succeed first: it pairs each address with its
 * size and digest and makes sure the file to start is in the list. DownloadUpdateFiles then
 * fetches the files one after another and compares each with those values before going on to the
 * next. StartInstaller does no such check itself, so it must be called only after a result of
 * done.
 */
#include "app/online/update_download.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/special_folders.h"
#include "platform/wininet/http_client.h"
#include "plib/log.h"
#include "plib/sha256.h"

extern char** environ;

namespace {

std::string FileNameOf(const std::string& url) {
  const size_t slash = url.find_last_of("/\\");
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

bool IsHexDigest(const std::string& text) {
  // A SHA-256 digest is 32 bytes, so 64 hex digits; either case is accepted here.
  return text.size() == 64 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool FileDigest(const std::string& path, uint64_t* size, std::string* digest) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  sha256_t hash;
  char chunk[65536];
  size_t got;
  *size = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    hash.update(chunk, got);
    *size += got;
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
  // partly read file is not reported as good.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  *digest = DigestHex(hash.finish());
  return ok;
}

}  // namespace

std::string DownloadFolder() { return platform::temp_folder() + "/ostrawen_9/update"; }

void ClearDownloadFolder() {
  std::error_code error;
  // With the error code overload a missing folder gives an empty range instead of an exception, so
  // this can run before the first download.
  for (const auto& entry : std::filesystem::directory_iterator(DownloadFolder(), error)) {
    if (!entry.is_directory(error)) std::filesystem::remove(entry.path(), error);
  }
}

bool BuildUpdateFileList(const update_reply_t& reply, std::vector<update_file_t>* files,
                         std::string* reason) {
  files->clear();
  const std::vector<std::string> urls = reply.all(kUpdateFile);
  const std::vector<std::string> sizes = reply.all(kUpdateSize);
  const std::vector<std::string> digests = reply.all(kUpdateSha256);
  // Every refusal goes through here, so the caller never keeps a half-built list.
  const auto fail = [&](const std::string& why) {
    files->clear();
    *reason = why;
    return false;
  };
  if (urls.empty()) return fail("no file announced");
  // Values are paired by position, so the counts must agree: three files need three sizes and
  // three digests.
  if (sizes.size() != urls.size() || digests.size() != urls.size()) return fail("sizes or digests missing");
  for (size_t i = 0; i < urls.size(); ++i) {
    update_file_t file;
    file.url = urls[i];
    while (!file.url.empty() && (file.url.back() == '\r' || file.url.back() == ' ')) file.url.pop_back();
    file.name = FileNameOf(file.url);
    if (file.url.rfind("https://", 0) != 0) return fail("not https: " + file.url);
    if (file.name.empty() || file.name == "." || file.name == "..") return fail("no file name: " + file.url);
    char* end = nullptr;
    file.size = std::strtoull(sizes[i].c_str(), &end, 10);
    // At least one digit is required, and just the end of the text or a CR may follow: "1024\r"
    // passes, while "" and "12x" are refused.
    if (end == sizes[i].c_str() || (*end != '\0' && *end != '\r')) return fail("bad size: " + sizes[i]);
    // If the value holds nothing but blanks and CRs, find_last_not_of gives npos, and npos + 1
    // wraps to 0; the digest is then empty and fails the next check.
    file.sha256 = digests[i].substr(0, digests[i].find_last_not_of("\r ") + 1);
    if (!IsHexDigest(file.sha256)) return fail("bad digest: " + digests[i]);
    // Lower case is needed because the digest is later compared as text with the computed one.
    for (char& c : file.sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    files->push_back(std::move(file));
  }
  std::string exec = FileNameOf(reply.first(kUpdateExec));
  while (!exec.empty() && (exec.back() == '\r' || exec.back() == ' ')) exec.pop_back();
  bool found = false;
  // An empty "exec" cannot match, as files without a name were refused above.
  for (const update_file_t& file : *files) found = found || file.name == exec;
  if (!found) return fail("the file to start is not downloaded: " + exec);
  return true;
}

download_result_t DownloadUpdateFiles(HttpClient& client, const std::vector<update_file_t>& files,
                                      const std::atomic<bool>& abort,
                                      const std::function<void(const download_progress_t&)>& progress,
                                      std::string* failed) {
  std::error_code error;
  std::filesystem::create_directories(DownloadFolder(), error);
  uint64_t total = 0;
  for (const update_file_t& file : files) total += file.size;
  uint64_t done = 0;
  for (const update_file_t& file : files) {
    if (abort) return download_result_t::aborted;
    const std::string target = DownloadFolder() + "/" + file.name;
    const auto report = [&](uint64_t bytes) {
      if (abort || bytes > file.size) return false;  // more than announced: refuse at once
      download_progress_t state;
      state.file_name = file.name;
      state.file_bytes = bytes;
      state.file_size = file.size;
      // Counts the finished files too: with files of 300 and 700 bytes and 350 bytes of the second
      // received, (300 + 350) * 1000 / 1000 gives 650. A total of 0 is reported as 1000 to avoid
      // dividing by zero.
      state.permille = total != 0 ? static_cast<int>((done + bytes) * 1000 / total) : 1000;
      if (progress) progress(state);
      return true;
    };
    if (!client.Download(file.url.c_str(), target, report)) {
      // The callback returns false both for an abort and for too many bytes, so the flag is looked
      // at first to tell the user's choice from a failure.
      if (abort) return download_result_t::aborted;
      // The two kinds of failure are told apart by the start of the client's error text; this must
      // change together with that wording.
      const bool create_failed = client.LastError().rfind("cannot create", 0) == 0;
      *failed = create_failed ? target : file.url;
      return create_failed ? download_result_t::create_failed : download_result_t::download_failed;
    }
    uint64_t size = 0;
    std::string digest;
    // Reads the file back from disk, so what is compared is what was actually stored.
    if (!FileDigest(target, &size, &digest) || size != file.size || digest != file.sha256) {
      LogPrintf("%s does not match its announced size or digest\r\n", file.name.c_str());
      std::filesystem::remove(target, error);
      *failed = file.url;
      return download_result_t::download_failed;
    }
    done += file.size;
  }
  return download_result_t::done;
}

bool StartInstaller(const std::string& name) {
  const std::string folder = DownloadFolder();
  const std::string path = folder + "/" + name;
  if (name.empty() || name.find('/') != std::string::npos) return false;
  ::chmod(path.c_str(), 0700);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the directory in the child alone; this process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself instead of setting errno. On success nothing waits
  // for the child, so the installer runs on alongside this program.
  const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) LogPrintf("cannot start %s (%d)\r\n", path.c_str(), result);
  return result == 0;
}
