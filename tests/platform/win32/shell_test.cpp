// Opening documents through an argument vector, and the text clipboard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/local_heap.h"
#include "platform/win32/shell.h"

namespace shell_test {

// Falls back to /tmp when HOME is unset, because building a std::string from a null pointer is
// undefined.
std::string home() {
  const char* h = std::getenv("HOME");
  return h ? h : "/tmp";
}

// The opener is state of the whole process. SetUp installs a recording script and keeps the opener
// it replaced, and TearDown puts that one back, so a test may switch openers in its body without
// restoring them.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // An opener that records its arguments, one per line.
    script_ = home() + "/opener.sh";
    out_ = home() + "/opener.out";
    // The script appends, so several openers run by one test add up in the same file. One line per
    // argument means that an argument split in two would show as an extra line. The stream is a
    // temporary, so the file is written and closed before the script can run.
    std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out_
                           << "'; done\n";
    chmod(script_.c_str(), 0700);
    // Output left by an earlier test would otherwise be appended to and compared again.
    std::remove(out_.c_str());
    previous_ = platform::win32::SetShellOpener(script_);
  }
  void TearDown() override { platform::win32::SetShellOpener(previous_); }
  std::string recorded() {
    // A file that was never made reads as an empty string, which is how a test sees that no opener
    // ran.
    std::ifstream in(out_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string script_, out_, previous_;
};

TEST_F(Shell, OpensWithOneArgumentAndNoShellInterpretation) {
  // A shell would act on the &, the $( ) and the semicolon. Getting the text back unchanged on one
  // line shows that it travelled as a single argument.
  const char* tricky = "https://example.com/?a=1&b=$(touch x);echo";
  // ShellExecuteA returns a number dressed as a handle: above 32 is success, 32 or less is an
  // error.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", tricky, nullptr, nullptr, 1)), 32);
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 1);  // the openers run side by side otherwise
  // Code page 932 text reaches the opener as UTF-8.
  EXPECT_GT(
      reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "/tmp/\x82\xA0.pdf", nullptr, nullptr, 1)),
      32);
  // The wait has to come before recorded(), since the opener is a process of its own and may not
  // have written its line yet.
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 1);
  EXPECT_EQ(recorded(), std::string(tricky) + "\n/tmp/\xE3\x81\x82.pdf\n");
}

// Each call reaps the openers that have ended; those still count once in
// the wait, whichever way they ended.
TEST_F(Shell, OpenersThatEndedBeforeTheWaitAreCounted) {
  struct case_t {
    std::string opener;
    int counted;
  };
  // Only openers that succeed are counted: the script twice gives 2, while "false" ends with a
  // failure status and leaves just the second call's script, giving 1.
  for (const case_t& c : {case_t{script_, 2}, case_t{"false", 1}}) {
    SCOPED_TRACE(c.opener);
    platform::win32::SetShellOpener(c.opener);
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "/tmp/first", nullptr, nullptr, 1)), 32);
    // Until the first opener has ended (left unreaped for the next call).
    siginfo_t info{};
    // WNOWAIT blocks until a child has ended but leaves it to be collected, so it is the next
    // ShellExecuteA call that reaps it.
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    platform::win32::SetShellOpener(script_);
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "/tmp/second", nullptr, nullptr, 1)), 32);
    EXPECT_EQ(platform::win32::WaitForShellOpeners(), c.counted);
    EXPECT_EQ(platform::win32::WaitForShellOpeners(), 0) << "each opener counts once";
  }
  // Two lines come from the first case and one from the second, whose first opener was "false" and
  // recorded nothing.
  EXPECT_EQ(recorded(), "/tmp/first\n/tmp/second\n/tmp/second\n");
}

TEST_F(Shell, RefusesOptionsEmptyTextUnknownVerbsAndMissingOpeners) {
  // A target that starts with a dash would reach the opener as an option instead of a document.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 1)), 32);
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1)), 32);
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "runas", "/bin/sh", nullptr, nullptr, 1)), 32);
  // A missing opener has to show in the return value of the call itself, not only later in the
  // wait's count.
  platform::win32::SetShellOpener(home() + "/no-such-opener");
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "/tmp", nullptr, nullptr, 1)), 32);
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 0);
  EXPECT_EQ(recorded(), "");
}

TEST(Clipboard, TextRoundTripsAndNeedsAnOpenClipboard) {
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr)) << "one opener at a time";
  ASSERT_TRUE(EmptyClipboard());
  // Six bytes hold "log", the two bytes of one code page 932 character and the closing zero.
  auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, 6));
  std::memcpy(block, "log\x82\xA0", 6);
  // Once this succeeds the clipboard owns the block, so the test must not free it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "closed";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const char* text = static_cast<const char*>(GetClipboardData(CF_TEXT));
  ASSERT_NE(text, nullptr);
  // The text belongs to the clipboard, so it is compared before the clipboard is closed.
  EXPECT_STREQ(text, "log\x82\xA0");
  CloseClipboard();
}

}  // namespace
