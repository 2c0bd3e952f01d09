/*
 * Runs blocking HTTP requests through one libcurl easy handle. GET, HEAD, POST and downloads all
 * go through Perform, which clears the previous outcome, sets the handle's options afresh, runs
 * the transfer and turns status and libcurl result into true or a recorded error. Body bytes
 * arrive in write callbacks that get the client as their user pointer and fill either the reply in
 * memory or the open download file. ReadAll hands out the memory reply until the next request or
 * Close. Settings live in the client, not the handle, so they survive reopening and apply from the
 * next request.
 */
#include "platform/wininet/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Checked after each encoded field, so a body of exactly 2083 bytes still goes out and 2084 fails.
constexpr size_t kFormBodyMax = 2083;

// The global set-up is process-wide, so all clients share one flag, and threads opening clients
// together wait for the first to finish it.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Whether libcurl's slist could be built; owns the list.
struct header_list_t {
  curl_slist* list = nullptr;
  bool ok = true;
  void add(const std::string& line) {
    // A failed append returns null and leaves the old list intact, so `list` is kept for the
    // destructor to free. `ok` never goes back to true, even if a later line succeeds.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) {
      ok = false;
      return;
    }
    list = next;
  }
  ~header_list_t() { curl_slist_free_all(list); }
};

}  // namespace

struct http_client_callbacks {
  // Returning fewer bytes than were offered makes libcurl abort with a write error. The overflow
  // flag lets Perform tell that abort from others. A reply of exactly the limit is accepted.
  static size_t to_memory(char* data, size_t size, size_t count, void* user) {
    auto* client = static_cast<HttpClient*>(user);
    const size_t bytes = size * count;
    if (client->reply_.size() + bytes > client->reply_limit_) {
      client->reply_overflow_ = true;
      return 0;  // stops the transfer
    }
    client->reply_.insert(client->reply_.end(), data, data + bytes);
    return bytes;
  }

  static size_t to_file(char* data, size_t size, size_t count, void* user) {
    auto* client = static_cast<HttpClient*>(user);
    const size_t bytes = size * count;
    long code = 0;
    // The status is asked from the handle because response_code_ is filled in only after the
    // transfer ends.
    curl_easy_getinfo(static_cast<CURL*>(client->handle_), CURLINFO_RESPONSE_CODE, &code);
    if (code >= 400) return 0;  // an error page is not the file
    FILE* file = static_cast<FILE*>(client->file_);
    if (std::fwrite(data, 1, bytes, file) != bytes) return 0;
    client->written_ += bytes;
    // Progress sees the total including this chunk. An empty function is skipped, and a false
    // answer aborts the transfer like a failed write.
    if (client->progress_ != nullptr && *client->progress_ && !(*client->progress_)(client->written_))
      return 0;
    return bytes;
  }
};

HttpClient::HttpClient() { OpenInternet(); }

HttpClient::~HttpClient() { Close(); }

bool HttpClient::OpenInternet() {
  Close();
  InitCurlOnce();
  handle_ = curl_easy_init();
  return handle_ != nullptr;
}

void HttpClient::Close() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
  handle_ = nullptr;
  reply_.clear();
  reply_.shrink_to_fit();
  read_pos_ = 0;
  have_reply_ = false;
}

void HttpClient::SetTimeouts(long connect_ms, long transfer_ms) {
  connect_ms_ = connect_ms;
  transfer_ms_ = transfer_ms;
}

// Always returns false, so callers can record the error and leave in one statement.
bool HttpClient::Fail(int code, const std::string& text) {
  last_error_code_ = code;
  last_error_ = text;
  return false;
}

bool HttpClient::Perform(const char* url, bool head, const std::string* body,
                         const std::vector<std::string>& headers, void* file) {
  reply_.clear();
  read_pos_ = 0;
  have_reply_ = false;
  response_code_ = 0;
  content_length_ = 0;
  reply_overflow_ = false;
  written_ = 0;
  last_error_.clear();
  last_error_code_ = 0;
  if (handle_ == nullptr) return Fail(-1, "no session");
  if (url == nullptr || *url == '\0') return Fail(-1, "no address");
  if (https_only_ && std::strncmp(url, "https://", 8) != 0) return Fail(-1, "address is not https");

  CURL* curl = static_cast<CURL*>(handle_);
  // Drops every option of the previous request, such as HEAD or POST mode, while libcurl keeps
  // live connections for reuse.
  curl_easy_reset(curl);
  header_list_t list;
  for (const std::string& line : headers) list.add(line);
  for (const std::string& line : extra_headers_) list.add(line);
  if (!list.ok) return Fail(-1, "out of memory");

  curl_easy_setopt(curl, CURLOPT_URL, url);
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a multithreaded
  // process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https_only_ ? "https" : "http,https");
  // Redirects are not followed: a 302 comes back as a success with its own code.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_ms_);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_file_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
  if (list.list != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.list);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  if (file != nullptr) {
    // A download may be long: it fails when it stalls, not after a fixed time.
    const long stall_seconds = transfer_ms_ < 1000 ? 1 : transfer_ms_ / 1000;
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts this in whole seconds: 1500 ms becomes 1, and anything below 1000 is raised
    // to 1 because 0 would switch the check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall_seconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &http_client_callbacks::to_file);
  } else {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, transfer_ms_);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &http_client_callbacks::to_memory);
  }
  if (head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (body != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The explicit size lets the body hold zero bytes. libcurl does not copy the body, so the
    // caller's string must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
  }
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);

  const CURLcode result = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response_code_);
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  content_length_ = length > 0 ? static_cast<uint64_t>(length) : 0;
  // The error buffer and header list are locals that die on return, so the handle must not keep
  // pointing at them.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

  // The order matters: a callback that stops the transfer also leaves a write error in `result`. A
  // download answered with 404 is thus reported as HTTP status 404, not as a failed write.
  if (reply_overflow_) return Fail(-1, "reply too long");
  if (response_code_ >= 400)
    return Fail(static_cast<int>(response_code_), "HTTP status " + std::to_string(response_code_));
  if (result != CURLE_OK) {
    return Fail(static_cast<int>(result), error_text[0] != '\0' ? error_text : curl_easy_strerror(result));
  }
  if (response_code_ == 0) return Fail(-1, "no response");
  if (head && length < 0) return Fail(-1, "no content length");
  have_reply_ = !head;
  return true;
}

bool HttpClient::Get(const char* url) { return Perform(url, false, nullptr, {}, nullptr); }

bool HttpClient::QueryContentLength(const char* url, uint64_t* length) {
  if (!Perform(url, true, nullptr, {}, nullptr)) return false;
  if (length != nullptr) *length = content_length_;
  return true;
}

bool HttpClient::Download(const char* url, const std::string& path,
                          const std::function<bool(uint64_t)>& progress) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(-1, "cannot create " + path);
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return Fail(-1, "cannot create " + path);
  }
  progress_ = &progress;
  // to_file writes through this member; the pointer passed to Perform only selects that callback.
  file_ = file;
  bool ok = Perform(url, false, nullptr, {}, file);
  progress_ = nullptr;
  file_ = nullptr;
  // The body went to the file, so ReadAll has nothing to offer.
  have_reply_ = false;
  // Buffered data may fail to reach the disk only here. `ok &&` keeps the first failure's message
  // from being overwritten.
  if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) ok = ok && Fail(-1, "cannot write " + path);
  if (std::fclose(file) != 0) ok = ok && Fail(-1, "cannot write " + path);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

std::string HttpClient::MakeBoundary() {
  // The last draw is printed first: draws of 1, 2 and 3 end the boundary in 000300020001. The
  // masks hold each group to four hex digits.
  const int third = std::rand();
  const int second = std::rand();
  const int first = std::rand();
  char text[64];
  std::snprintf(text, sizeof text, "---------------------------%04x%04x%04x", first & 0xFFFF, second & 0xFFFF,
                third & 0xFFFF);
  return text;
}

bool HttpClient::Post(const char* url, const http_form_t& form) {
  if (url == nullptr) return Fail(-1, "no address");
  // "Expect:" with no value removes libcurl's own header of that name, so a large body is sent
  // without waiting for a 100 Continue.
  std::vector<std::string> headers = {"Accept:*/*", "Accept-Language: ja-JP", "Connection: Keep-Alive",
                                      "Cache-Control: no-cache", "Expect:"};
  std::string body;
  if (form.files.empty()) {
    if (form_encoder_ == nullptr) return Fail(-1, "no form encoder");
    for (size_t i = 0; i < form.fields.size(); ++i) {
      if (i != 0) body += '&';
      body += form_encoder_(form.fields[i].name.c_str());
      body += '=';
      body += form_encoder_(form.fields[i].value.c_str());
      if (body.size() > kFormBodyMax) return Fail(-1, "form too long");
    }
    headers.push_back("Content-Type: application/x-www-form-urlencoded");
    return Perform(url, false, &body, headers, nullptr);
  }

  const std::string boundary = MakeBoundary();
  headers.push_back("Content-Type: multipart/form-data; boundary=" + boundary);
  for (const http_form_t::file_t& item : form.files) {
    char data_name[32];
    std::snprintf(data_name, sizeof data_name, "%zx", reinterpret_cast<uintptr_t>(item.data));
    // Bytes in memory win over a path when both are set, and their address in hex serves as the
    // file name.
    const std::string& file_name = item.data != nullptr ? std::string(data_name) : item.path;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name + "\"; filename=\"" +
            file_name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    if (item.data != nullptr) {
      body.append(static_cast<const char*>(item.data), item.length);
    } else {
      FILE* file = std::fopen(item.path.c_str(), "rb");
      if (file == nullptr) return Fail(-1, "cannot read " + item.path);
      char chunk[65536];
      size_t got;
      while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) body.append(chunk, got);
      // fread returns 0 both at the end and on an error, so the stream is asked before it is
      // closed.
      const bool failed = std::ferror(file) != 0;
      std::fclose(file);
      if (failed) return Fail(-1, "cannot read " + item.path);
    }
    // This line break belongs to the next delimiter, not to the file's contents.
    body += "\r\n";
  }
  for (const http_form_t::field_t& field : form.fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n" +
            field.value + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return Perform(url, false, &body, headers, nullptr);
}

bool HttpClient::ReadAll(void* buffer, size_t size, size_t* count, bool single) {
  if (count != nullptr) *count = 0;
  if (!have_reply_) return false;
  // Counted from the read position, so a whole read after single ones gives just the rest.
  const size_t remaining = reply_.size() - read_pos_;
  if (buffer == nullptr || size == 0) {
    if (count != nullptr) *count = remaining;
    return true;
  }
  const size_t n = remaining < size ? remaining : size;
  if (n != 0) std::memcpy(buffer, reply_.data() + read_pos_, n);
  // Only single reads advance. With 10 bytes and a size of 4 they yield 4, 4, 2, then 0, still
  // returning true, so a loop must stop on the count.
  if (single) read_pos_ += n;
  if (count != nullptr) *count = n;
  return true;
}
