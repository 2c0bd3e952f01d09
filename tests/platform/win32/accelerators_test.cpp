// Accelerator tables turning keys into commands.
#include "platform/win32/accelerators.h"
#include "platform/win32/virtual_keys.h"
#include "window_fixture.h"

namespace accelerators_test {

using namespace win32_test;

// The modifier state handed to translation. Each case sets it before it translates, and TearDown
// returns it to 0 so that one test's Shift or Ctrl does not reach the next.
BYTE held = 0;
BYTE held_modifiers() { return held; }

class Accelerators : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::win32::SetAcceleratorModifierSource(held_modifiers);
    // Entries with FVIRTKEY are matched against key messages, the one without it against WM_CHAR.
    // That is why 'q' answers the character but not the Q key.
    platform::win32::RegisterAcceleratorResource(104, {{FVIRTKEY, VK_F12, 1159},
                                                       {FVIRTKEY | FALT, VK_RETURN, 41004},
                                                       {FVIRTKEY | FSHIFT, 'I', 41016},
                                                       {FVIRTKEY, VK_F3, 41021},
                                                       {0, 'q', 500}});
    // An integer resource id travels in the pointer argument itself, so 104 is never read as the
    // address of a string.
    table_ = LoadAcceleratorsA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{104}));
  }
  void TearDown() override {
    DestroyAcceleratorTable(table_);
    platform::win32::SetAcceleratorModifierSource(nullptr);
    held = 0;
    WindowTest::TearDown();
  }
  HACCEL table_ = nullptr;
};

TEST_F(Accelerators, KeysWithExactlyTheirModifiersBecomeCommands) {
  ASSERT_NE(table_, nullptr);
  HWND w = make_window(true);
  struct case_t {
    UINT message;
    WPARAM key;
    BYTE modifiers;
    bool alt;
    int command;  // 0: not translated
  };
  const case_t cases[] = {
      {WM_KEYDOWN, VK_F12, 0, false, 1159},
      {WM_KEYDOWN, VK_F12, FCONTROL, false, 0},  // extra modifier
      {WM_SYSKEYDOWN, VK_RETURN, 0, true, 41004},
      {WM_KEYDOWN, VK_RETURN, 0, false, 0},  // Alt missing
      {WM_KEYDOWN, 'I', FSHIFT, false, 41016},
      {WM_KEYDOWN, 'I', 0, false, 0},
      {WM_KEYUP, VK_F3, 0, false, 0},  // releases are not translated
      {WM_CHAR, 'q', 0, false, 500},
      {WM_KEYDOWN, 'Q', 0, false, 0},  // a character entry does not match a key
  };
  for (const auto& c : cases) {
    received().clear();
    held = c.modifiers;
    // Bit 29 of lParam is the context code, set while Alt is down. The Alt+Enter case leaves
    // `held` at 0, so Alt comes from the message here while Shift and Ctrl come from the modifier
    // source.
    MSG m{w, c.message, c.key, c.alt ? (1 << 29) : 0, 0, {0, 0}};
    const int translated = TranslateAcceleratorA(w, table_, &m);
    EXPECT_EQ(translated != 0, c.command != 0) << c.key;
    if (c.command) {
      ASSERT_EQ(received().size(), 1u);
      EXPECT_EQ(received()[0].message, WM_COMMAND);
      // A high word of 1 marks a command from an accelerator, where a menu choice carries 0.
      // Command 1159 (0x0487) is therefore expected as 0x00010487.
      EXPECT_EQ(received()[0].wparam, MAKEWPARAM(static_cast<WORD>(c.command), 1));
    } else {
      EXPECT_TRUE(received().empty());
    }
  }
}

TEST_F(Accelerators, BadTablesAndUnknownResourcesTranslateNothing) {
  EXPECT_EQ(LoadAcceleratorsA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{105})), nullptr);
  EXPECT_EQ(CreateAcceleratorTableA(nullptr, 3), nullptr);
  HWND w = make_window(true);
  MSG m{w, WM_KEYDOWN, VK_F12, 0, 0, {0, 0}};
  // No entries are given, so whatever handle comes back has nothing to match and translation must
  // answer 0.
  HACCEL gone = CreateAcceleratorTableA(nullptr, 0);
  EXPECT_EQ(TranslateAcceleratorA(w, gone, &m), 0);
  HACCEL t = LoadAcceleratorsA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{104}));
  DestroyAcceleratorTable(t);
  EXPECT_EQ(TranslateAcceleratorA(w, t, &m), 0) << "a destroyed table is refused";
}

}  // namespace
