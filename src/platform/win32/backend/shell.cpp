/*
 * Opens files and addresses with the desktop's opener program and gives the program a CP932 text
 * clipboard. Openers run as child processes whose ids are kept until they are reaped, either in
 * passing by the next ShellExecuteA or by WaitForShellOpeners. The clipboard must be opened before
 * it is read or changed; changes gather in a local copy and go to the desktop as UTF-8 on closing,
 * if SDL video runs.
 */
#include "platform/win32/shell.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/local_heap.h"
#include "platform/base/text_codec.h"

extern char** environ;

namespace {

struct shell_state_t {
  std::string opener = "xdg-open";
  std::vector<pid_t> children;
  // Openers reaped before anyone waited for them that ended with status 0.
  int ended_ok = 0;
};

shell_state_t& shell() {
  static shell_state_t s;
  return s;
}

bool ended_ok(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Reaps openers that have ended, so none stays a zombie; their outcome is
// kept for WaitForShellOpeners.
void reap() {
  auto& s = shell();
  for (auto it = s.children.begin(); it != s.children.end();) {
    int status = 0;
    const pid_t reaped = waitpid(*it, &status, WNOHANG);
    // Zero means still running. Any other answer, an error included, drops the child from the
    // list.
    if (reaped == 0) {
      ++it;
      continue;
    }
    if (reaped == *it && ended_ok(status)) ++s.ended_ok;
    it = s.children.erase(it);
  }
}

HINSTANCE result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

struct clipboard_t {
  bool open = false;
  std::string text;  // CP932
  bool has_text = false;
  bool dirty = false;
  local_block_t<char> handed_out;
};

clipboard_t& clipboard() {
  static clipboard_t c;
  return c;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  // A leading dash is refused because the opener would read the target as an option.
  if (!file || !*file || file[0] == '-') return result(SE_ERR_FNF);
  // No verb at all counts as "open".
  if (verb && strcasecmp(verb, "open") != 0) return result(SE_ERR_NOASSOC);
  reap();
  const std::string program = shell().opener;
  // Paths and addresses are CP932 in the program; the desktop wants UTF-8.
  const std::string target = platform::cp932_to_utf8(file);
  // The pointers refer to the two local strings, which must live until the spawn call returns.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself and does not rely on errno.
  if (error != 0) {
    OutputDebugStringA(
        ("ShellExecute: cannot start " + program + ": " + std::strerror(error) + "\n").c_str());
    return result(error == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
  }
  shell().children.push_back(pid);
  // ShellExecute callers read a value above 32 as success.
  return result(42);
}

namespace platform::win32 {

// The previous opener is returned so that a caller can put it back.
std::string SetShellOpener(std::string program) {
  std::string previous = std::move(shell().opener);
  shell().opener = std::move(program);
  return previous;
}

// Blocks until the remaining openers end and returns how many succeeded since the last call. With
// 2 already reaped as good and 1 of 2 others ending with status 0, the answer is 3.
int WaitForShellOpeners() {
  auto& s = shell();
  int ok = std::exchange(s.ended_ok, 0);
  for (pid_t pid : s.children) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && ended_ok(status)) ++ok;
  }
  s.children.clear();
  return ok;
}

}  // namespace platform::win32

// A second open fails until CloseClipboard, even within the same program.
BOOL OpenClipboard(HWND) {
  auto& c = clipboard();
  if (c.open) return FALSE;
  c.open = true;
  c.dirty = false;
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = clipboard();
  if (!c.open) return FALSE;
  c.open = false;
  c.handed_out.reset();
  // SDL holds the desktop's clipboard only while video runs; without it the
  // text stays here for this process.
  if (c.dirty && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(platform::cp932_to_utf8(c.text).c_str());
  c.dirty = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = clipboard();
  if (!c.open) return FALSE;
  c.text.clear();
  c.has_text = false;
  // Emptying is a change too, so closing after it clears the desktop's text.
  c.dirty = true;
  c.handed_out.reset();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = clipboard();
  if (!c.open || format != CF_TEXT || !data) return nullptr;
  // Takes the block over from the caller, who must not use or free it after this call. The text is
  // copied up to its first zero byte, and the returned handle just signals success.
  local_block_t<char> block(static_cast<char*>(data));
  c.text = block.get();
  c.has_text = true;
  c.dirty = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = clipboard();
  if (!c.open || format != CF_TEXT) return nullptr;
  std::string text = c.text;
  // While video runs, the desktop's text goes before the local copy, since another program may
  // have replaced it.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    char* utf8 = SDL_GetClipboardText();
    if (utf8) {
      text = platform::utf8_to_cp932(utf8);
      SDL_free(utf8);
    }
  } else if (!c.has_text) {
    return nullptr;
  }
  // The clipboard keeps this block: it is valid until the next read, an EmptyClipboard or the
  // close, and the caller must not free it.
  c.handed_out.reset(static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1)));
  std::memcpy(c.handed_out.get(), text.c_str(), text.size() + 1);
  return c.handed_out.get();
}

// Works without opening the clipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_TEXT) return FALSE;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) return TRUE;
  return clipboard().has_text ? TRUE : FALSE;
}
