// The dialog layer without a display: templates, the modal run, dialog
// procedures driven through the user's actions, the window calls on dialog
// handles, and timers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace dialog_box_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

// The ids are free choices, but 4321 has to stay unregistered because UnknownTemplateFails uses it
// as the id nobody knows.
constexpr int kTestDialog = 900;
constexpr int kPage = 901;

// What the procedure under test saw, and what it should do.
struct trace_t {
  // The lists grow in arrival order, so a test can check sequence as well as content. Assigning
  // `trace_ = {}` empties them and also puts the flags below back to their defaults, so a test
  // sets its flags after such a reset.
  std::vector<UINT> messages;
  std::vector<std::pair<WORD, WORD>> commands;  // id, notification
  // The position is the high word of wparam, which is 0 for codes that carry no position.
  std::vector<std::pair<WORD, int>> scrolls;    // code, position
  std::vector<UINT> notifies;
  std::vector<UINT_PTR> timers;
  LPARAM init = 0;
  // On by default, so that OK ends the form. A test that wants OK recorded while the dialog stays
  // open turns it off.
  bool end_on_ok = true;
  bool refuse_tab_change = false;
  bool destroy_self_on_click = false;
  bool kill_timer_on_fire = false;
  bool handle_close = false;
};
// A dialog procedure is a plain function pointer and cannot capture the fixture, so it reaches the
// trace through this global. TestProc reads it without a null check, so it has to be set for as
// long as a dialog using TestProc is alive.
trace_t* g_trace = nullptr;

// TRUE means the message was handled here; FALSE leaves it to the dialog layer's default, which is
// how an unhandled WM_CLOSE can become an IDCANCEL command.
INT_PTR TestProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  trace_t& t = *g_trace;
  // Recorded before the switch, so a command that ends the dialog is listed ahead of any message
  // that EndDialog brings about.
  t.messages.push_back(message);
  switch (message) {
    case WM_INITDIALOG:
      t.init = lparam;
      return TRUE;
    case WM_COMMAND:
      t.commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
      // 42 differs from IDOK, so a test can tell the value given to EndDialog from the id of the
      // button that was pressed.
      if (LOWORD(wparam) == IDOK && t.end_on_ok) EndDialog(dialog, 42);
      if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      if (LOWORD(wparam) == 20 && t.destroy_self_on_click) EndDialog(dialog, 20);
      return TRUE;
    case WM_HSCROLL:
      t.scrolls.emplace_back(LOWORD(wparam), static_cast<int>(HIWORD(wparam)));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      t.notifies.push_back(header->code);
      if (header->code == TCN_SELCHANGING && t.refuse_tab_change) {
        // For WM_NOTIFY the return value only says that the message was handled. The answer itself
        // travels in DWLP_MSGRESULT, where TRUE forbids the tab change; without this line the TRUE
        // below would not refuse anything.
        dlg::SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    }
    case WM_TIMER:
      t.timers.push_back(wparam);
      // This removes the timer while its own WM_TIMER is still being delivered, so the timer loop
      // has to cope with its list changing under it.
      if (t.kill_timer_on_fire) dlg::KillTimer(dialog, wparam);
      return TRUE;
    case WM_CLOSE:
      // TRUE claims the close request, which keeps the default from turning it into IDCANCEL.
      return t.handle_close ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

// Position and the fixed 40 by 12 size are in dialog units, not pixels. A caller that passes a
// style replaces the default whole, so it must repeat WS_VISIBLE if the control is to show.
dlg::control_template_t Item(control_kind_t kind, int id, const char* text, int16_t x, int16_t y,
                             DWORD style = WS_VISIBLE | WS_TABSTOP) {
  return dlg::control_template_t{kind, id, text, x, y, 40, 12, style};
}

// Each test gets the same form, with at least one control of each kind the tests drive, and a
// fresh trace. A test opens the form with Open or DialogBoxParamA, acts through the User... calls
// or window messages, and then compares the trace and the control state.
class DialogBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests count on starting with no modal driver, no open dialog and no active window, so
    // nothing may carry over from the test before.
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    // Has to be in place before a dialog is opened, because WM_INITDIALOG reaches TestProc while
    // the dialog is still being created.
    g_trace = &trace_;
    dlg::dialog_template_t form;
    form.id = kTestDialog;
    form.caption = "form";
    // MapDialogRectUsesTheFontsBaseUnits works out its pixel sizes from this point size and from
    // the 200 by 120 units below; change them together.
    form.point_size = 9;
    form.cx = 200;
    form.cy = 120;
    // Order matters for the radio buttons: WS_GROUP on 31 opens a group that runs through 32 and
    // 33 until WS_GROUP on 34 opens the next. Controls 80 (no WS_VISIBLE), 81 (disabled) and 35
    // (BS_NOTIFY) are the special cases for the click and focus tests.
    form.controls = {
        Item(control_kind_t::static_text, 10, "label", 4, 4, WS_VISIBLE),
        Item(control_kind_t::default_button, IDOK, "OK", 4, 100),
        Item(control_kind_t::push_button, IDCANCEL, "Cancel", 50, 100),
        Item(control_kind_t::push_button, 20, "Act", 96, 100),
        Item(control_kind_t::check_box, 30, "check", 4, 20),
        Item(control_kind_t::radio_button, 31, "a", 4, 34, WS_VISIBLE | WS_TABSTOP | WS_GROUP),
        Item(control_kind_t::radio_button, 32, "b", 50, 34),
        Item(control_kind_t::radio_button, 33, "c", 96, 34),
        Item(control_kind_t::radio_button, 34, "other group", 140, 34, WS_VISIBLE | WS_TABSTOP | WS_GROUP),
        Item(control_kind_t::edit, 40, "", 4, 48),
        Item(control_kind_t::combo_box, 50, "", 4, 62),
        Item(control_kind_t::list_box, 51, "", 50, 62),
        Item(control_kind_t::track_bar, 60, "", 96, 62),
        Item(control_kind_t::progress_bar, 61, "", 140, 62),
        Item(control_kind_t::tab, 70, "", 4, 76),
        Item(control_kind_t::push_button, 80, "hidden", 50, 76, 0),
        Item(control_kind_t::push_button, 81, "disabled", 96, 76, WS_VISIBLE | WS_DISABLED),
        Item(control_kind_t::picture, 90, "", 140, 76, WS_VISIBLE),
        Item(control_kind_t::check_box, 35, "tells focus", 4, 90, WS_VISIBLE | WS_TABSTOP | BS_NOTIFY),
    };
    dlg::RegisterDialogTemplate(form);
  }
  void TearDown() override {
    // The dialogs go first: one that is still open may get messages on its way out, and TestProc
    // would then read through a null g_trace.
    dlg::ResetDialogs();
    g_trace = nullptr;
  }

  // A modeless copy of the form to poke at.
  HWND Open(LPARAM init = 0) {
    // With no parent the copy is a top-level dialog. It has already had its WM_INITDIALOG when the
    // handle comes back, so `messages` is not empty at that point.
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, &TestProc, init);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function without a
    // value and so does not compile in one that returns a handle.
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }

  trace_t trace_;
};

TEST_F(DialogBoxTest, ModalRunReturnsWhatEndDialogGave) {
  HWND seen = nullptr;
  // The driver plays the user. It runs inside DialogBoxParamA below, which does not return until
  // the dialog is done, so the checks in the lambda see the dialog while it is open.
  dlg::SetModalDriver([&](HWND dialog) {
    seen = dialog;
    EXPECT_EQ(dlg::OpenDialogs().size(), 1u);
    EXPECT_TRUE(dlg::UserClick(dialog, 20));  // keeps it open
    EXPECT_TRUE(dlg::UserClick(dialog, IDOK));
  });
  // 77 is the creation parameter and has to arrive as the lparam of WM_INITDIALOG.
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, &TestProc, 77);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(trace_.init, 77);
  // Fatal, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(trace_.messages.empty());
  EXPECT_EQ(trace_.messages.front(), WM_INITDIALOG);
  EXPECT_EQ(trace_.messages.back(), WM_DESTROY);
  // Exactly these two: once OK has ended the dialog, no fallback IDCANCEL may follow.
  const std::vector<std::pair<WORD, WORD>> expected{{20, BN_CLICKED}, {IDOK, BN_CLICKED}};
  EXPECT_EQ(trace_.commands, expected);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  EXPECT_FALSE(dlg::IsWindow(seen));
}

// The fallback goes in steps: press the default button, then request a close, then give up with
// -1. Each part of the test blocks one step more than the part before.
TEST_F(DialogBoxTest, UnansweredModalDialogFallsBackToEnterThenClose) {
  // Without a driver the default button answers.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, &TestProc, 0), 42);

  // A default button that does not end it leaves the close box (IDCANCEL).
  trace_ = {};
  // The reset above turned this flag back on, so it has to be cleared after it. Enter now records
  // IDOK without ending the dialog, and the close request that follows becomes IDCANCEL, which
  // does end it.
  trace_.end_on_ok = false;
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, &TestProc, 0), IDCANCEL);

  // A procedure that swallows everything still ends, with -1.
  trace_ = {};
  trace_.end_on_ok = false;
  trace_.handle_close = true;
  // A driver that returns without ending the dialog counts as no answer.
  dlg::SetModalDriver([](HWND) {});
  // Returning TRUE for WM_COMMAND swallows both the default button and the IDCANCEL made from the
  // close request, and EndDialog is never called. WM_CLOSE itself gets FALSE, so its default still
  // runs.
  auto refuse = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    return message != WM_COMMAND ? FALSE : TRUE;
  };
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, refuse, 0), -1);
  // The dialog is gone even though its procedure never ended it.
  EXPECT_TRUE(dlg::OpenDialogs().empty());
}

// The modal call reports failure as -1 and the modeless one as a null handle. A modal caller
// therefore gets the same -1 for a missing template as for a dialog that never gave an answer.
TEST_F(DialogBoxTest, UnknownTemplateFails) {
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4321), nullptr, &TestProc, 0), -1);
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(4321), nullptr, &TestProc, 0), nullptr);
  // A real string pointer instead of an id packed by MAKEINTRESOURCEA; the form is registered
  // under a number, so no name can find it.
  EXPECT_EQ(DialogBoxParamA(nullptr, "named", nullptr, &TestProc, 0), -1);
  // The lookup fails before a window exists, so the procedure is not called even once.
  EXPECT_TRUE(trace_.messages.empty());
}

TEST_F(DialogBoxTest, EscapeEnterAndCloseBox) {
  HWND dialog = Open();
  trace_.end_on_ok = false;
  // Enter presses the default button, OK. With end_on_ok off this is just recorded, and the dialog
  // is still there for the close that follows.
  dlg::UserEnter(dialog);
  dlg::UserClose(dialog);  // unhandled WM_CLOSE becomes IDCANCEL, which ends it
  const std::vector<std::pair<WORD, WORD>> expected{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}};
  EXPECT_EQ(trace_.commands, expected);
  EXPECT_FALSE(dlg::IsWindow(dialog));

  // The assignment overwrites the same object, so g_trace stays valid, and it switches end_on_ok
  // back on.
  trace_ = {};
  dialog = Open();
  dlg::UserEscape(dialog);
  ASSERT_EQ(trace_.commands.size(), 1u);
  EXPECT_EQ(trace_.commands[0].first, IDCANCEL);
}

TEST_F(DialogBoxTest, HiddenOrDisabledControlsTakeNoClicks) {
  HWND dialog = Open();
  EXPECT_FALSE(dlg::UserClick(dialog, 80));
  EXPECT_FALSE(dlg::UserClick(dialog, 81));
  EXPECT_FALSE(dlg::UserClick(dialog, 999));
  EXPECT_FALSE(dlg::UserClick(dialog, 10));  // a static text
  // The same two controls become clickable once shown and enabled, which proves that the refusals
  // above came from their state and not from their ids.
  dlg::ShowWindow(GetDlgItem(dialog, 80), SW_SHOW);
  dlg::EnableWindow(GetDlgItem(dialog, 81), TRUE);
  EXPECT_TRUE(dlg::UserClick(dialog, 80));
  EXPECT_TRUE(dlg::UserClick(dialog, 81));
  dlg::EnableWindow(GetDlgItem(dialog, 81), FALSE);
  EXPECT_FALSE(dlg::IsWindowEnabled(GetDlgItem(dialog, 81)));
  EXPECT_FALSE(dlg::UserClick(dialog, 81));
  // Two clicks got through, on 80 and on 81. The refused ones, and the showing and enabling, sent
  // no command.
  EXPECT_EQ(trace_.commands.size(), 2u);
}

TEST_F(DialogBoxTest, CheckBoxesAndRadioGroups) {
  HWND dialog = Open();
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_UNCHECKED);
  // The box toggles itself; TestProc merely records the command.
  dlg::UserClick(dialog, 30);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_CHECKED);
  dlg::UserClick(dialog, 30);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_UNCHECKED);
  // Setting a check from the program does not notify.
  CheckDlgButton(dialog, 30, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_CHECKED);
  // The two commands are from the two clicks. A third would mean that CheckDlgButton had notified.
  EXPECT_EQ(trace_.commands.size(), 2u);

  // Button 34 is checked first, so that the later clicks in the group of 31 to 33 have something
  // they could wrongly clear.
  dlg::UserClick(dialog, 34);
  dlg::UserClick(dialog, 31);
  dlg::UserClick(dialog, 33);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 31), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 33), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 34), BST_CHECKED);  // another group keeps its check
  // The arguments are first id, last id and the id to check: 32 gets the check, and 31 and 33 lose
  // theirs.
  CheckRadioButton(dialog, 31, 33, 32);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 32), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 33), BST_UNCHECKED);
}

TEST_F(DialogBoxTest, TextsAndNumbers) {
  HWND dialog = Open();
  EXPECT_TRUE(SetDlgItemTextA(dialog, 10, "\x82\xa0\x82\xa2"));  // CP932 bytes pass unchanged
  EXPECT_EQ(dlg::ControlText(dialog, 10), "\x82\xa0\x82\xa2");
  // The wide text is converted to CP932: U+3042 becomes the two bytes 82 A0, while the ASCII x
  // stays one byte.
  EXPECT_TRUE(SetDlgItemTextW(dialog, 10, L"\u3042x"));
  EXPECT_EQ(dlg::ControlText(dialog, 10), "\x82\xa0x");

  char buffer[4];
  SetDlgItemTextA(dialog, 10, "abcdef");
  // The size includes the terminator, so a buffer of 4 takes three characters, and the answer
  // counts those without the terminator.
  EXPECT_EQ(GetDlgItemTextA(dialog, 10, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "abc");
  // The failed lookup still writes an empty string, so the "abc" from the call before does not
  // linger in the buffer.
  EXPECT_EQ(GetDlgItemTextA(dialog, 999, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");

  dlg::SetWindowTextA(dialog, "title");
  EXPECT_EQ(dlg::DialogTitle(dialog), "title");
  char title[16];
  EXPECT_EQ(dlg::GetWindowTextA(dialog, title, sizeof title), 5);

  // A result of 0 is ambiguous, so `translated` is what tells success from failure. The rows cover
  // leading blanks, a sign in unsigned mode, trailing letters, empty text and both sides of the
  // 32-bit limits: 4294967295 fits unsigned and one more fails, while -2147483648 fits signed and
  // 2147483648 fails.
  struct case_t {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  } cases[] = {
      {"123", FALSE, 123, TRUE},
      {"  7", TRUE, 7, TRUE},
      {"-15", TRUE, static_cast<UINT>(-15), TRUE},
      {"-15", FALSE, 0, FALSE},
      {"12a", FALSE, 0, FALSE},
      {"", FALSE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
      {"2147483648", TRUE, 0, FALSE},
  };
  for (const case_t& c : cases) {
    SetDlgItemTextA(dialog, 40, c.text);
    // -1 is neither TRUE nor FALSE, so a call that forgets to write the flag fails in every row.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, 40, &translated, c.is_signed), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  // The same 32 bits are printed both ways: -8 as signed, and 4294967296 - 8 = 4294967288 as
  // unsigned.
  SetDlgItemInt(dialog, 40, static_cast<UINT>(-8), TRUE);
  EXPECT_EQ(dlg::ControlText(dialog, 40), "-8");
  SetDlgItemInt(dialog, 40, static_cast<UINT>(-8), FALSE);
  EXPECT_EQ(dlg::ControlText(dialog, 40), "4294967288");
}

TEST_F(DialogBoxTest, EditNotifiesAndKeepsItsLimit) {
  HWND dialog = Open();
  trace_.commands.clear();
  // An edit notifies for text set by the program too, unlike the check box and the combo box. The
  // four notices expected below are one EN_UPDATE and EN_CHANGE pair for this call and one for the
  // typing.
  SetDlgItemTextA(dialog, 40, "abc");
  EXPECT_TRUE(dlg::UserType(dialog, 40, "typed"));
  const std::vector<std::pair<WORD, WORD>> expected{
      {40, EN_UPDATE}, {40, EN_CHANGE}, {40, EN_UPDATE}, {40, EN_CHANGE}};
  EXPECT_EQ(trace_.commands, expected);
  // Typing through UserType replaces the old text; it does not append to "abc".
  EXPECT_EQ(dlg::ControlText(dialog, 40), "typed");

  // The limit never splits a double-byte character.
  SendDlgItemMessageA(dialog, 40, EM_LIMITTEXT, 4, 0);
  // The text is 1 + 2 + 2 = 5 bytes against a limit of 4. Cutting at 4 would leave the lead byte
  // of the second character alone, so the whole character is dropped and 3 bytes stay.
  SetDlgItemTextA(dialog, 40, "a\x82\xa0\x82\xa2");
  EXPECT_EQ(dlg::ControlText(dialog, 40), "a\x82\xa0");
  // The limit is reported as it was set, not as the 3 bytes that were kept.
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, EM_GETLIMITTEXT, 0, 0), 4);
  // Replacing the selection, as a field that undoes a bad keystroke does.
  SendDlgItemMessageA(dialog, 40, EM_LIMITTEXT, 0, 0);
  SetDlgItemTextA(dialog, 40, "12x4");
  // The selection includes its start and excludes its end, so 2 to 3 covers just the x of "12x4".
  SendDlgItemMessageA(dialog, 40, EM_SETSEL, 2, 3);
  // 9 is not a possible answer here, so it shows whether the message really wrote through both
  // pointers. The same pair also comes back packed in the return value.
  DWORD start = 9, end = 9;
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                reinterpret_cast<LPARAM>(&end)),
            MAKELPARAM(2, 3));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 3u);
  // The x is replaced: "12" + "3" + "4" gives "1234".
  SendDlgItemMessageA(dialog, 40, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("3"));
  EXPECT_EQ(dlg::ControlText(dialog, 40), "1234");
  SendDlgItemMessageA(dialog, 40, EM_SETSEL, 7, -1);  // past the end: clamped
  SendDlgItemMessageA(dialog, 40, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(end, 4u);
  SendDlgItemMessageA(dialog, 40, EM_SETREADONLY, TRUE, 0);
  // Read-only stops the user's typing, which is reported as a refused action.
  EXPECT_FALSE(dlg::UserType(dialog, 40, "no"));
}

TEST_F(DialogBoxTest, ComboBoxMessages) {
  HWND dialog = Open();
  auto send = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 50, message, w, l);
  };
  auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
  // An empty list has no selection, and the answer for that is the same CB_ERR that a bad index
  // gets.
  EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
  // Adding answers the index of the new item. The list is in insertion order, not sorted: after
  // the insert at 0 it reads 640x480, 800x600, 1280x720.
  EXPECT_EQ(send(CB_ADDSTRING, 0, text("800x600")), 0);
  EXPECT_EQ(send(CB_ADDSTRING, 0, text("1280x720")), 1);
  EXPECT_EQ(send(CB_INSERTSTRING, 0, text("640x480")), 0);
  // Index 9 lies beyond the three items, so the insert is refused and the count below stays 3.
  EXPECT_EQ(send(CB_INSERTSTRING, 9, text("bad")), CB_ERR);
  EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(send(CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(dlg::ControlText(dialog, 50), "1280x720");
  // Inserting before the selection keeps the same item selected.
  send(CB_INSERTSTRING, 0, text("320x240"));
  // The list is now 320x240, 640x480, 800x600, 1280x720; the selected item moved from index 2 to
  // 3, and the selection moved with it.
  EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(send(CB_GETLBTEXTLEN, 3, 0), 8);
  char item[16];
  // The message carries no buffer size, so the caller has to provide room for the text and its
  // terminator, here 8 + 1 bytes.
  EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(item)), 8);
  EXPECT_STREQ(item, "1280x720");
  EXPECT_EQ(send(CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(item)), CB_ERR);
  EXPECT_EQ(send(CB_SETITEMDATA, 1, 0x1234), TRUE);
  EXPECT_EQ(send(CB_GETITEMDATA, 1, 0), 0x1234);
  // -1 starts the search at the first item. The exact search wants the whole text but ignores
  // case, so "800X600" finds index 2. CB_FINDSTRING accepts a prefix, so "12" finds 1280x720 there
  // and nothing in the exact search.
  EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("800X600")), 2);
  EXPECT_EQ(send(CB_FINDSTRING, static_cast<WPARAM>(-1), text("12")), 3);
  EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("12")), CB_ERR);
  // Finds by prefix like CB_FINDSTRING, and also selects the item, which changes the text shown by
  // the control.
  EXPECT_EQ(send(CB_SELECTSTRING, static_cast<WPARAM>(-1), text("640")), 1);
  EXPECT_EQ(dlg::ControlText(dialog, 50), "640x480");
  // Deleting the selected item clears the selection.
  EXPECT_EQ(send(CB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
  // Clearing the selection with -1 answers CB_ERR although it works, so the caller cannot treat
  // that answer as a failure.
  EXPECT_EQ(send(CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  // Drop-down width: the control's own width until set larger.
  const RECT rect = dlg::ControlRect(dialog, 50);
  EXPECT_EQ(send(CB_GETDROPPEDWIDTH, 0, 0), rect.right - rect.left);
  send(CB_SETDROPPEDWIDTH, 300, 0);
  EXPECT_EQ(send(CB_GETDROPPEDWIDTH, 0, 0), 300);
  EXPECT_TRUE(trace_.commands.empty());  // the program's own changes never notify

  EXPECT_TRUE(dlg::UserSelect(dialog, 50, 0));
  // Three items are left after the delete, so index 3 is one past the end. The refused pick sends
  // no notice, which leaves the single CBN_SELCHANGE expected below.
  EXPECT_FALSE(dlg::UserSelect(dialog, 50, 3));
  const std::vector<std::pair<WORD, WORD>> expected{{50, CBN_SELCHANGE}};
  EXPECT_EQ(trace_.commands, expected);
  EXPECT_EQ(send(CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
  // Emptying the list clears the shown text together with the items.
  EXPECT_EQ(dlg::ControlText(dialog, 50), "");
}

TEST_F(DialogBoxTest, ListBoxMessages) {
  HWND dialog = Open();
  auto send = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 51, message, w, l);
  };
  send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pad one"));
  send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pad two"));
  EXPECT_EQ(send(LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(send(LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(send(LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(send(LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(send(LB_GETSEL, 0, 0), 0);
  EXPECT_EQ(send(LB_GETTEXTLEN, 5, 0), LB_ERR);
  EXPECT_TRUE(dlg::UserSelect(dialog, 51, 0));
  // The count of one also shows that LB_SETCURSEL above did not notify.
  ASSERT_EQ(trace_.commands.size(), 1u);
  EXPECT_EQ(trace_.commands[0], (std::pair<WORD, WORD>{51, LBN_SELCHANGE}));
  // The answer is the number of items left. The user had selected item 0, and deleting the one
  // after it leaves that selection alone.
  EXPECT_EQ(send(LB_DELETESTRING, 1, 0), 1);
  EXPECT_EQ(send(LB_GETCURSEL, 0, 0), 0);
}

TEST_F(DialogBoxTest, TrackAndProgressBars) {
  HWND dialog = Open();
  auto track = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 60, message, w, l);
  };
  // Both ends of the range are packed in one parameter, minimum in the low word and maximum in the
  // high word.
  track(TBM_SETRANGE, TRUE, MAKELPARAM(0, 3));
  track(TBM_SETPOS, TRUE, 9);
  EXPECT_EQ(track(TBM_GETPOS, 0, 0), 3);  // clamped to the range
  EXPECT_EQ(track(TBM_GETRANGEMAX, 0, 0), 3);
  EXPECT_TRUE(dlg::UserSlide(dialog, 60, 1));
  EXPECT_EQ(track(TBM_GETPOS, 0, 0), 1);
  // UserSlide acts out a whole drag: the thumb moves, is dropped, and the tracking ends. The first
  // two codes carry the position and the last carries 0.
  const std::vector<std::pair<WORD, int>> expected{{TB_THUMBTRACK, 1}, {TB_THUMBPOSITION, 1}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(trace_.scrolls, expected);
  // Below the range the position is clamped to 0, as 9 was clamped to 3 above.
  dlg::UserSlide(dialog, 60, -5);
  EXPECT_EQ(track(TBM_GETPOS, 0, 0), 0);

  auto progress = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 61, message, w, l);
  };
  progress(PBM_SETRANGE32, 0, 200);
  EXPECT_EQ(progress(PBM_SETPOS, 150, 0), 0);  // answers the previous position
  EXPECT_EQ(progress(PBM_GETPOS, 0, 0), 150);
  // 150 + 100 would be 250, so the position stops at the upper limit of 200. PBM_STEPIT below
  // behaves differently at the end.
  progress(PBM_DELTAPOS, 100, 0);
  EXPECT_EQ(progress(PBM_GETPOS, 0, 0), 200);
  // TRUE asks for the lower limit and FALSE for the upper one.
  EXPECT_EQ(progress(PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(progress(PBM_GETRANGE, FALSE, 0), 200);
  progress(PBM_SETSTEP, 30, 0);
  progress(PBM_SETPOS, 180, 0);
  // 180 + 30 = 210 goes past 200, so the bar starts again at 0.
  progress(PBM_STEPIT, 0, 0);
  EXPECT_EQ(progress(PBM_GETPOS, 0, 0), 0);  // past the end wraps to the start
}

// Each way of moving a track bar sends the codes the system's track bar
// sends, with the position only on the thumb's own codes.
TEST_F(DialogBoxTest, TrackBarsTellHowTheyWereMoved) {
  HWND dialog = Open();
  auto track = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 60, message, w, l);
  };
  track(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  track(TBM_SETPOS, TRUE, 50);
  EXPECT_EQ(track(TBM_GETPAGESIZE, 0, 0), 20);  // a fifth of the range
  EXPECT_EQ(track(TBM_GETLINESIZE, 0, 0), 1);
  using scrolls_t = std::vector<std::pair<WORD, int>>;
  // The rows form one story and must stay in order, since each starts where the last one left the
  // thumb: 50, 58, 58, 59, 58, 38, 100, 100, 0, 20, 27, 20, 17, 17.
  const struct {
    const char* what;
    std::function<BOOL()> act;
    int position;
    scrolls_t scrolls;
  } cases[] = {
      {"drag", [&] { return dlg::UserThumbTrack(dialog, 60, 55) && dlg::UserThumbTrack(dialog, 60, 58); }, 58,
       {{TB_THUMBTRACK, 55}, {TB_THUMBTRACK, 58}}},
      {"release", [&] { return dlg::UserThumbRelease(dialog, 60); }, 58, {{TB_THUMBPOSITION, 58}, {TB_ENDTRACK, 0}}},
      {"right arrow", [&] { return dlg::UserTrackKey(dialog, 60, TB_LINEDOWN); }, 59,
       {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"left arrow", [&] { return dlg::UserTrackKey(dialog, 60, TB_LINEUP); }, 58, {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}},
      {"page up", [&] { return dlg::UserTrackKey(dialog, 60, TB_PAGEUP); }, 38, {{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}},
      {"end", [&] { return dlg::UserTrackKey(dialog, 60, TB_BOTTOM); }, 100, {{TB_BOTTOM, 0}, {TB_ENDTRACK, 0}}},
      {"right arrow at the end", [&] { return dlg::UserTrackKey(dialog, 60, TB_LINEDOWN); }, 100,
       {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"home", [&] { return dlg::UserTrackKey(dialog, 60, TB_TOP); }, 0, {{TB_TOP, 0}, {TB_ENDTRACK, 0}}},
      {"click right of the thumb", [&] { return dlg::UserTrackPageClick(dialog, 60, true); }, 20,
       {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"page down with a page of 7",
       [&] {
         // Setting the page size answers the old one, 20. From here on a page is 7, so this key
         // moves 20 to 27 and the page click in the next row goes back to 20.
         EXPECT_EQ(track(TBM_SETPAGESIZE, 0, 7), 20);
         return dlg::UserTrackKey(dialog, 60, TB_PAGEDOWN);
       },
       27, {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"click left of the thumb", [&] { return dlg::UserTrackPageClick(dialog, 60, false); }, 20,
       {{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}},
      {"left arrow with a line of 3",
       [&] {
         // The old line size was 1. With 3 the left arrow moves 20 to 17.
         EXPECT_EQ(track(TBM_SETLINESIZE, 0, 3), 1);
         return dlg::UserTrackKey(dialog, 60, TB_LINEUP);
       },
       17, {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}},
      {"a thumb code is no key", [&] { return !dlg::UserTrackKey(dialog, 60, TB_THUMBTRACK); }, 17, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per row, so each row is compared with just its own codes.
    trace_.scrolls.clear();
    EXPECT_TRUE(c.act());
    EXPECT_EQ(track(TBM_GETPOS, 0, 0), c.position);
    EXPECT_EQ(trace_.scrolls, c.scrolls);
  }
  // Only a live, shown and enabled track bar moves.
  trace_.scrolls.clear();
  dlg::EnableWindow(GetDlgItem(dialog, 60), FALSE);
  EXPECT_FALSE(dlg::UserThumbTrack(dialog, 60, 90));
  EXPECT_FALSE(dlg::UserTrackKey(dialog, 60, TB_LINEDOWN));
  EXPECT_FALSE(dlg::UserTrackPageClick(dialog, 60, true));
  EXPECT_FALSE(dlg::UserThumbTrack(dialog, 61, 5));  // a progress bar
  EXPECT_TRUE(trace_.scrolls.empty());
  // Still where the last row left it, so the refused actions moved nothing.
  EXPECT_EQ(track(TBM_GETPOS, 0, 0), 17);
}

// Focus changes reach subclassed controls as WM_SETFOCUS / WM_KILLFOCUS, and
// only buttons with BS_NOTIFY tell the dialog.
TEST_F(DialogBoxTest, FocusNoticesComeFromNotifyingButtonsOnly) {
  HWND dialog = Open();
  HWND notifying = GetDlgItem(dialog, 35);
  HWND plain = GetDlgItem(dialog, 30);
  HWND edit = GetDlgItem(dialog, 40);
  // A window procedure has to be a lambda without captures, which can still use static locals.
  // That is why the log and the saved procedure are static, and why the log is cleared before use.
  static std::vector<std::pair<UINT, WPARAM>> edit_saw;
  static WNDPROC previous = nullptr;
  edit_saw.clear();
  // Saved before the hook goes in, because the hook passes each message on to this pointer.
  previous = reinterpret_cast<WNDPROC>(dlg::GetWindowLongPtrA(edit, GWLP_WNDPROC));
  auto hook = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    // For both messages the first parameter is the other window: the one losing the focus on
    // WM_SETFOCUS, the one gaining it on WM_KILLFOCUS.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) edit_saw.emplace_back(message, w);
    return dlg::CallWindowProcA(previous, window, message, w, l);
  };
  // The unary plus turns the lambda into a function pointer; reinterpret_cast would not accept the
  // lambda itself.
  dlg::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+hook));
  using commands_t = std::vector<std::pair<WORD, WORD>>;
  // The rows depend on their order: `previous` in each row is `to` of the row before, and SetFocus
  // has to return it.
  const struct {
    const char* what;
    HWND to;
    HWND previous;
    commands_t commands;
  } cases[] = {
      {"onto the notifying box", notifying, nullptr, {{35, BN_SETFOCUS}}},
      {"again onto it", notifying, notifying, {}},
      {"onto a plain box", plain, notifying, {{35, BN_KILLFOCUS}}},
      {"onto the edit", edit, plain, {}},
      {"back onto the notifying box", notifying, edit, {{35, BN_SETFOCUS}}},
      {"away from every control", nullptr, notifying, {{35, BN_KILLFOCUS}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trace_.commands.clear();
    EXPECT_EQ(dlg::SetFocus(c.to), c.previous);
    EXPECT_EQ(dlg::GetFocus(), c.to);
    EXPECT_EQ(trace_.commands, c.commands);
  }
  // The edit was entered once from the plain box and left once for the notifying box. It hears of
  // both although the dialog gets no command for it.
  const std::vector<std::pair<UINT, WPARAM>> edit_expected{
      {WM_SETFOCUS, reinterpret_cast<WPARAM>(plain)}, {WM_KILLFOCUS, reinterpret_cast<WPARAM>(notifying)}};
  EXPECT_EQ(edit_saw, edit_expected);

  // A disabled control or a foreign handle does not take the focus.
  dlg::SetFocus(notifying);
  // Drops the BN_SETFOCUS that the line above caused, so the empty check below covers the refused
  // calls alone.
  trace_.commands.clear();
  // A refused call returns null, as does a call made when nothing had the focus, so GetFocus is
  // asked afterwards to show that the focus stayed put.
  EXPECT_EQ(dlg::SetFocus(GetDlgItem(dialog, 81)), nullptr);
  EXPECT_EQ(dlg::SetFocus(reinterpret_cast<HWND>(&trace_)), nullptr);
  EXPECT_EQ(dlg::GetFocus(), notifying);
  EXPECT_TRUE(trace_.commands.empty());
  // The focus goes with its dialog, without notices to a dialog on its way out.
  dlg::DestroyWindow(dialog);
  EXPECT_EQ(dlg::GetFocus(), nullptr);
  EXPECT_TRUE(trace_.commands.empty());
}

TEST_F(DialogBoxTest, ControlsKeepTheFontTheyAreGiven) {
  HWND dialog = Open();
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, WM_GETFONT, 0, 0), 0);
  // The value is kept as an opaque handle and handed back, so the test needs no real font.
  SendDlgItemMessageA(dialog, 40, WM_SETFONT, 0x1234, TRUE);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, WM_GETFONT, 0, 0), 0x1234);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 30, WM_GETFONT, 0, 0), 0);  // per control
  SendDlgItemMessageA(dialog, 40, WM_SETFONT, 0, FALSE);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, WM_GETFONT, 0, 0), 0);
}

TEST_F(DialogBoxTest, PicturesKeepTheirImage) {
  HWND dialog = Open();
  auto send = [&](UINT message, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(dialog, 90, message, w, l);
  };
  // Setting an image answers the one before it, which is 0 for a new control. STM_SETICON below
  // replaces the same image slot.
  EXPECT_EQ(send(STM_SETIMAGE, 0, 0x100), 0);
  EXPECT_EQ(send(STM_GETIMAGE, 0, 0), 0x100);
  EXPECT_EQ(send(STM_SETICON, 0x200, 0), 0x100);  // the icon travels in the first parameter
  EXPECT_EQ(send(STM_GETIMAGE, 0, 0), 0x200);
}

TEST_F(DialogBoxTest, TabsAskBeforeChanging) {
  HWND dialog = Open();
  auto tab = [&](UINT message, WPARAM w, LPARAM l) { return SendDlgItemMessageA(dialog, 70, message, w, l); };
  // Writable arrays, because pszText is a pointer to non-const char and a string literal does not
  // convert to it.
  char first[] = "first";
  char second[] = "second";
  TCITEMA item{};
  // The mask says which fields of the item count; here that is the text alone.
  item.mask = TCIF_TEXT;
  item.pszText = first;
  EXPECT_EQ(tab(TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.pszText = second;
  EXPECT_EQ(tab(TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(tab(TCM_GETITEMCOUNT, 0, 0), 2);
  // The first tab inserted becomes the current one without being selected.
  EXPECT_EQ(tab(TCM_GETCURSEL, 0, 0), 0);

  trace_.refuse_tab_change = true;
  // TestProc refuses through DWLP_MSGRESULT, so the strip stays on tab 0 and TCN_SELCHANGE is not
  // sent.
  EXPECT_FALSE(dlg::UserSelectTab(dialog, 70, 1));
  EXPECT_EQ(tab(TCM_GETCURSEL, 0, 0), 0);
  trace_.refuse_tab_change = false;
  EXPECT_TRUE(dlg::UserSelectTab(dialog, 70, 1));
  EXPECT_EQ(tab(TCM_GETCURSEL, 0, 0), 1);
  // The first entry is the refused attempt; the other two are the accepted change, asked first and
  // announced afterwards.
  const std::vector<UINT> expected{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE};
  EXPECT_EQ(trace_.notifies, expected);

  RECT area{0, 0, 100, 100};
  // FALSE turns the strip's window rectangle into the area for pages, so the top moves down below
  // the tab labels. TRUE is the reverse and has to lead back to the starting rectangle.
  tab(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(area.top, 0);
  tab(TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 100);
}

TEST_F(DialogBoxTest, ControlsCanBeSubclassed) {
  HWND dialog = Open();
  HWND label = GetDlgItem(dialog, 10);
  static WNDPROC previous = nullptr;
  static int seen = 0;
  // Statics outlive the test body, so a repeated run in the same process would otherwise start
  // from the old count.
  seen = 0;
  previous = reinterpret_cast<WNDPROC>(dlg::GetWindowLongPtrA(label, GWLP_WNDPROC));
  ASSERT_NE(previous, nullptr);
  auto hook = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_SETTEXT) ++seen;
    return dlg::CallWindowProcA(previous, window, message, w, l);
  };
  dlg::SetWindowLongPtrA(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+hook));
  SetDlgItemTextA(dialog, 10, "through the hook");
  // SetDlgItemTextA has to reach the control as one WM_SETTEXT through its current procedure, not
  // by writing the text directly. The text still changes because the hook passes the message on.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(dlg::ControlText(dialog, 10), "through the hook");
  EXPECT_EQ(GetDlgCtrlID(label), 10);
  EXPECT_EQ(dlg::GetParent(label), dialog);
}

TEST_F(DialogBoxTest, DestroyingAControlAndEndingFromInsideAProcedure) {
  HWND dialog = Open();
  HWND label = GetDlgItem(dialog, 10);
  // Destroying a control takes away its handle and its id, while the dialog itself stays open for
  // the second half of the test.
  EXPECT_TRUE(dlg::DestroyWindow(label));
  EXPECT_FALSE(dlg::IsWindow(label));
  EXPECT_EQ(GetDlgItem(dialog, 10), nullptr);
  EXPECT_FALSE(dlg::ControlExists(dialog, 10));
  EXPECT_FALSE(SetDlgItemTextA(dialog, 10, "gone"));

  // A modeless dialog that ends itself inside its procedure is freed only
  // after the procedure returns (the sanitizer watches this).
  trace_.destroy_self_on_click = true;
  // The click counts as delivered even though the dialog is gone when the call returns.
  EXPECT_TRUE(dlg::UserClick(dialog, 20));
  EXPECT_FALSE(dlg::IsWindow(dialog));
  EXPECT_EQ(trace_.messages.back(), WM_DESTROY);
}

TEST_F(DialogBoxTest, PagesSitInTheirParentAndGoWithIt) {
  dlg::dialog_template_t page;
  page.id = kPage;
  page.x = 8;
  page.y = 16;
  page.cx = 50;
  page.cy = 40;
  page.controls = {Item(control_kind_t::check_box, 5, "on page", 2, 2)};
  dlg::RegisterDialogTemplate(page);
  HWND dialog = Open();
  HWND tab = GetDlgItem(dialog, 70);
  // The page answers FALSE to everything and leaves the trace alone, since the trace belongs to
  // the form's procedure.
  auto page_proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  // The parent is the tab control, not the dialog, so the page's position is measured from the
  // tab's corner.
  HWND made = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPage), tab, page_proc, 0);
  ASSERT_NE(made, nullptr);
  RECT tab_rect;
  RECT page_rect;
  dlg::GetWindowRect(tab, &tab_rect);
  dlg::GetWindowRect(made, &page_rect);
  // The page's x and y in dialog units, put through the page's own mapping to get pixels. Left and
  // right scale by the character width, top and bottom by its height.
  RECT offset{8, 16, 8, 16};
  MapDialogRect(made, &offset);
  EXPECT_EQ(page_rect.left, tab_rect.left + offset.left);
  EXPECT_EQ(page_rect.top, tab_rect.top + offset.top);
  EXPECT_EQ(dlg::GetParent(made), tab);

  // Only the outer dialog is destroyed; the page hangs below one of its controls and has to go
  // with it.
  dlg::DestroyWindow(dialog);
  EXPECT_FALSE(dlg::IsWindow(made));
  EXPECT_TRUE(dlg::OpenDialogs().empty());
}

// A page on a tab strip, a page on that page and their controls all lead
// to the one top-level dialog, which alone can be the active window.
TEST_F(DialogBoxTest, PagesLeadToTheirRootWhichAloneCanBeActivated) {
  dlg::dialog_template_t page;
  page.id = kPage;
  page.cx = 50;
  page.cy = 40;
  page.controls = {Item(control_kind_t::check_box, 5, "on page", 2, 2)};
  dlg::RegisterDialogTemplate(page);
  auto page_proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  HWND dialog = Open();
  // A second top-level dialog from the same template, so that there is another root to tell apart
  // and to activate later.
  HWND other = Open();
  HWND tab = GetDlgItem(dialog, 70);
  HWND outer = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPage), tab, page_proc, 0);
  HWND inner = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPage), outer, page_proc, 0);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  // GA_PARENT goes up one step and gives null at the top, while GA_ROOT climbs to the top-level
  // dialog and gives a root itself. The last row is no window and gets null for both.
  const struct {
    HWND window;
    HWND parent;
    HWND root;
  } cases[] = {
      {dialog, nullptr, dialog},
      {tab, dialog, dialog},
      {outer, tab, dialog},
      {inner, outer, dialog},
      {GetDlgItem(inner, 5), inner, dialog},
      {other, nullptr, other},
      {reinterpret_cast<HWND>(0x1234), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dlg::GetAncestor(c.window, dlg::GA_PARENT), c.parent) << c.window;
    EXPECT_EQ(dlg::GetAncestor(c.window, dlg::GA_ROOT), c.root) << c.window;
  }

  // Opening dialogs does not make one active.
  EXPECT_EQ(dlg::GetActiveWindow(), nullptr);
  EXPECT_EQ(dlg::SetActiveWindow(inner), nullptr) << "a page is never the active window";
  EXPECT_EQ(dlg::GetActiveWindow(), nullptr);
  // Null here means that no dialog was active before. A refusal also gives null, so
  // GetActiveWindow is asked after each of the two calls.
  EXPECT_EQ(dlg::SetActiveWindow(dlg::GetAncestor(inner, dlg::GA_ROOT)), nullptr);
  EXPECT_EQ(dlg::GetActiveWindow(), dialog);
  EXPECT_EQ(dlg::SetActiveWindow(other), dialog);
  EXPECT_EQ(dlg::GetActiveWindow(), other);
  dlg::DestroyWindow(other);
  // The first dialog is still open but does not take over; the active window simply becomes null.
  EXPECT_EQ(dlg::GetActiveWindow(), nullptr) << "a destroyed dialog is no longer active";
  dlg::DestroyWindow(dialog);
}

TEST_F(DialogBoxTest, MapDialogRectUsesTheFontsBaseUnits) {
  HWND dialog = Open();
  // One base unit across is 4 dialog units and one down is 8, so this rectangle maps to exactly
  // one average character.
  RECT small{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &small));
  // 9 points: 12 pixel characters, 7 wide and 15 high on average.
  EXPECT_EQ(small.right, 7);
  EXPECT_EQ(small.bottom, 15);
  RECT client;
  dlg::GetClientRect(dialog, &client);
  // Widths scale by 7/4 and heights by 15/8: 200 * 7 / 4 = 350 and 120 * 15 / 8 = 225.
  EXPECT_EQ(client.right, 350);   // 200 units
  EXPECT_EQ(client.bottom, 225);  // 120 units
}

TEST_F(DialogBoxTest, TimersFireUntilKilledOrTheDialogEnds) {
  HWND dialog = Open();
  // A successful SetTimer answers the id it was given, so 0 is left to mean failure.
  EXPECT_EQ(dlg::SetTimer(dialog, 3, 100), 3u);
  EXPECT_EQ(dlg::SetTimer(dialog, 4, 250), 4u);
  EXPECT_EQ(dlg::AdvanceDialogTimers(99), 0u);
  // The clock stands still between calls and adds up across them: 99 + 1 reaches the first timer's
  // 100. The answer is the number of timers fired.
  EXPECT_EQ(dlg::AdvanceDialogTimers(1), 1u);
  EXPECT_EQ(dlg::AdvanceDialogTimers(150), 2u);  // 3 at 200, 4 at 250
  EXPECT_EQ(trace_.timers, (std::vector<UINT_PTR>{3, 3, 4}));
  EXPECT_TRUE(dlg::KillTimer(dialog, 3));
  EXPECT_FALSE(dlg::KillTimer(dialog, 3));
  trace_.kill_timer_on_fire = true;
  // Timer 4 comes due at 500 and is killed while it fires. Left alive, it would fire four times up
  // to 1250, so the count of 1 shows that the kill takes effect at once.
  EXPECT_EQ(dlg::AdvanceDialogTimers(1000), 1u);
  EXPECT_EQ(dlg::AdvanceDialogTimers(1000), 0u);
  dlg::SetTimer(dialog, 5, 10);
  dlg::DestroyWindow(dialog);
  // Timer 5 went with its dialog; otherwise it would fire on a handle that is no longer a window.
  EXPECT_EQ(dlg::AdvanceDialogTimers(1000), 0u);
  // A timer needs a live dialog, so the destroyed handle gets 0.
  EXPECT_EQ(dlg::SetTimer(dialog, 6, 10), 0u);
}

TEST_F(DialogBoxTest, WindowCallsRefuseForeignHandles) {
  // This number points at nothing readable, so each call has to look the handle up among the known
  // windows before using it; following it as a pointer would crash the test.
  HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_FALSE(dlg::IsWindow(foreign));
  EXPECT_EQ(dlg::SendMessageA(foreign, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
  EXPECT_FALSE(dlg::SetWindowTextA(foreign, "x"));
  EXPECT_FALSE(dlg::DestroyWindow(foreign));
  EXPECT_FALSE(EndDialog(foreign, 1));
  EXPECT_EQ(GetDlgItem(foreign, 1), nullptr);
  RECT rect;
  EXPECT_FALSE(dlg::GetWindowRect(foreign, &rect));
}

}  // namespace
