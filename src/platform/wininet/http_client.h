// The program's HTTP client (the role of the system's internet library),
// over libcurl. One client does one request at a time and is used by one
// thread. A reply is read whole: the request returns when the transfer has
// ended (never after a mere pause in the data), the response code checked
// (400 and above fail), with explicit connect and transfer time-outs. The
// proxy comes from the environment (http_proxy, https_proxy, no_proxy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A POST form: text fields and file items. A file item names either a file
// on disk (path) or bytes in memory (data, length).
struct http_form_t {
  struct field_t {
    std::string name;
    std::string value;
  };
  struct file_t {
    std::string name;
    std::string path;
    const void* data = nullptr;
    size_t length = 0;
  };
  std::vector<field_t> fields;
  std::vector<file_t> files;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // (Re)opens the client's session; false when none can be made.
  bool OpenInternet();
  // Ends the session and drops the last reply.
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Time-outs in milliseconds: establishing the connection, and the whole
  // transfer of an in-memory request. Downloads to a file instead fail when
  // fewer than one byte a second arrives for `transfer` milliseconds.
  void SetTimeouts(long connect_ms, long transfer_ms);
  // Only https addresses are fetched (with certificate verification).
  void SetHttpsOnly(bool https_only) { https_only_ = https_only; }
  // Trusted certificates for https in place of the system's (tests).
  void SetCaFile(const std::string& path) { ca_file_ = path; }
  // An extra request header line ("Name: value") sent with every request.
  void AddHeader(const std::string& line) { extra_headers_.push_back(line); }
  // Largest reply kept in memory; a longer one fails the request.
  void SetReplyLimit(size_t bytes) { reply_limit_ = bytes; }

  // GET the URL; the reply is kept for ReadAll.
  bool Get(const char* url);
  // How the texts of a form without file items are percent-encoded (the
  // program's own code page rules); such a form cannot be sent without one.
  using form_encoder_t = std::string (*)(const char* text);
  void SetFormEncoder(form_encoder_t encoder) { form_encoder_ = encoder; }
  // POST the form: URL-encoded without file items (at most 2,083 characters
  // of body), else multipart with the file parts first.
  bool Post(const char* url, const http_form_t& form);
  // The reply's size as the server announces it, without its body (HEAD).
  bool QueryContentLength(const char* url, uint64_t* length);
  // GET the URL into the file at path, created anew with owner-only rights.
  // progress receives the bytes written so far and may return false to stop;
  // false on any failure or stop (the partial file is removed).
  bool Download(const char* url, const std::string& path, const std::function<bool(uint64_t)>& progress);

  // Copies the kept reply: whole (at most size bytes) or, single, the next
  // piece of at most size bytes. With no buffer or size 0 only reports how
  // many bytes remain. False without a reply.
  bool ReadAll(void* buffer, size_t size, size_t* count, bool single);

  long ResponseCode() const { return response_code_; }
  // A short description of the last failure (for the log).
  const std::string& LastError() const { return last_error_; }
  int LastErrorCode() const { return last_error_code_; }

  // The boundary of multipart bodies, from three rand() values.
  static std::string MakeBoundary();

 private:
  bool Perform(const char* url, bool head, const std::string* body, const std::vector<std::string>& headers,
               void* file);
  bool Fail(int code, const std::string& text);

  void* handle_ = nullptr;  // the libcurl easy handle
  long connect_ms_ = 10000;
  long transfer_ms_ = 60000;
  bool https_only_ = false;
  form_encoder_t form_encoder_ = nullptr;
  std::string ca_file_;
  std::vector<std::string> extra_headers_;
  size_t reply_limit_ = 16u << 20;
  std::vector<char> reply_;
  size_t read_pos_ = 0;
  bool have_reply_ = false;
  long response_code_ = 0;
  uint64_t content_length_ = 0;
  std::string last_error_;
  int last_error_code_ = 0;
  const std::function<bool(uint64_t)>* progress_ = nullptr;
  uint64_t written_ = 0;
  bool reply_overflow_ = false;
  void* file_ = nullptr;  // the download target while one runs

  friend struct http_client_callbacks;
};
