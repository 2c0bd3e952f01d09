/*
 * Keeps the message window's font: reads it from the registry into MessageFontRecord, converts it
 * to and from its 60 stored bytes, and lets the user change it. ChooseMessageFont runs the common
 * font dialog under ChooseFontHook, stores or deletes the value, then calls LoadMessageFont, so a
 * new choice takes the same path as the one read from the registry. LoadMessageFont is where the
 * record is filled, and it then calls the take_message_font hook if one is set. Vertical offsets
 * are stored per face, apart from the font value.
 */
#include "app/settings/message_font.h"

#include <cstring>
#include <string>

#include "app/settings/settings_dialog.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/beep.h"
#include "platform/dialog/font_chooser.h"
#include "plib/log.h"
#include "plib/registry.h"

namespace dlg = platform::dialog;

// All zero until LoadMessageFont has run. The position dialog also draws and saves by this
// record's face name.
D3DFontDesc MessageFontRecord = {};

namespace {

// A private message that the hook posts to its own dialog to have the style list filtered later.
constexpr UINT kFilterStyles = WM_USER + 1;
constexpr DWORD kChooseFlags = 0x1470449;

// Goes through an unsigned value so that negative numbers shift in a defined way: -22 becomes EA
// FF FF FF and 22 becomes 16 00 00 00, lowest byte first.
void PutLong(uint8_t* at, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetLong(const uint8_t* at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

// strnlen bounds the read, since a name may fill the field without a closing zero.
std::string FaceOf(const LOGFONTA& font) {
  return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
}

// Whether a style name reads as a slanted face.
bool IsSlantedStyle(const std::wstring& style) {
  // The search is case-sensitive, hence the several spellings, and it finds a word anywhere in the
  // name, so "Bold Italic" counts as slanted.
  static constexpr const wchar_t* kSlanted[] = {L"斜体", L"イタリック", L"italic", L"Italic", L"ITALIC",
                                                L"oblique", L"Oblique", L"OBLIQUE"};
  for (const wchar_t* word : kSlanted)
    if (style.find(word) != std::wstring::npos) return true;
  return false;
}

}  // namespace

const D3DFontDesc& DefaultMessageFont() { return CurrentFontPresets()[0]; }

// Five 4-byte numbers (20), eight single bytes (8) and the face name (32) make up the 60 bytes.
// DecodeLogFont reads the same offsets, so the two must change together.
std::array<uint8_t, 60> EncodeLogFont(const LOGFONTA& font) {
  std::array<uint8_t, 60> bytes{};
  PutLong(&bytes[0], font.lfHeight);
  PutLong(&bytes[4], font.lfWidth);
  PutLong(&bytes[8], font.lfEscapement);
  PutLong(&bytes[12], font.lfOrientation);
  PutLong(&bytes[16], font.lfWeight);
  const BYTE small[8] = {font.lfItalic,       font.lfUnderline,     font.lfStrikeOut, font.lfCharSet,
                         font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
  std::memcpy(&bytes[20], small, 8);
  std::memcpy(&bytes[28], font.lfFaceName, LF_FACESIZE);
  return bytes;
}

// The caller must supply 60 readable bytes; no length is checked here.
LOGFONTA DecodeLogFont(const uint8_t* bytes) {
  LOGFONTA font{};
  font.lfHeight = GetLong(bytes);
  font.lfWidth = GetLong(bytes + 4);
  font.lfEscapement = GetLong(bytes + 8);
  font.lfOrientation = GetLong(bytes + 12);
  font.lfWeight = GetLong(bytes + 16);
  font.lfItalic = bytes[20];
  font.lfUnderline = bytes[21];
  font.lfStrikeOut = bytes[22];
  font.lfCharSet = bytes[23];
  font.lfOutPrecision = bytes[24];
  font.lfClipPrecision = bytes[25];
  font.lfQuality = bytes[26];
  font.lfPitchAndFamily = bytes[27];
  std::memcpy(font.lfFaceName, bytes + 28, LF_FACESIZE);
  // The name is always ended inside its field here.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return font;
}

// Stops at the first zero, so leftover bytes after a name don't matter, but upper and lower case
// count as different.
bool SameFace(const char* a, const char* b) { return std::strncmp(a, b, LF_FACESIZE) == 0; }

// The cast drops any fraction toward zero. A stored 0.25 gives 25 and -0.5 gives -50.
int32_t FaceOffsetHundredths(const char* face, bool use_stored) {
  return static_cast<int32_t>(ReadSharedFontValue(face, use_stored) * 100.0f);
}

// The tests run in order: a weight unlike the default's gives 3 whatever the face is, then a
// listed face gives 0, and the rest give 3 or 4 by the low two bits of the default's style. The
// literal names are converted to CP932 because faces are compared byte by byte.
int32_t MessageFontParameter(const LOGFONTA& font) {
  const D3DFontDesc& fallback = DefaultMessageFont();
  if (font.lfWeight != fallback.log_font.lfWeight) return 3;
  const std::string plain[] = {
      FaceOf(FontPresetGroup(kFontPresetUdGothic)[0].log_font),
      FaceOf(FontPresetGroup(kFontPresetMsGothic)[0].log_font),
      platform::utf8_to_cp932("ＭＳ 明朝"),
      platform::utf8_to_cp932("HGｺﾞｼｯｸM"),
  };
  for (const std::string& face : plain)
    if (SameFace(font.lfFaceName, face.c_str())) return 0;
  return (fallback.style & 3) != 0 ? 3 : 4;
}

void LoadMessageFont() {
  uint8_t bytes[60];
  DWORD size = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", bytes, sizeof bytes, &size) &&
      size == sizeof bytes) {
    LOGFONTA font = DecodeLogFont(bytes);
    // The stored size is just the one given to the font dialog; the drawing code sets its own
    // height, so none is kept in the record.
    font.lfHeight = 0;
    font.lfWidth = 0;
    MessageFontRecord.log_font = font;
    MessageFontRecord.shift = ReadSharedFontValue(font.lfFaceName, true);
    MessageFontRecord.style = MessageFontParameter(font);
  } else {
    MessageFontRecord = DefaultMessageFont();
  }
  if (SettingsHooks.take_message_font) SettingsHooks.take_message_font();
}

int ReselectComboText(HWND combo, const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  // An exact match comes first because a prefix search for "Bold" could stop at "Bold Italic". The
  // -1 starts the search at the top of the list.
  LRESULT found =
      dlg::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found < 0)
    found = dlg::SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found < 0) return -1;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting here does not make the hook filter again.
  dlg::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  dlg::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  return static_cast<int>(found);
}

// The filter is posted, not run at once: the hook sees a face change before the dialog has
// refilled its style list, and the posted message arrives after that. Size and script lists are
// disabled because those choices are not offered.
UINT_PTR ChooseFontHook(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      dlg::EnableWindow(GetDlgItem(dialog, kFontSizeList), FALSE);
      dlg::EnableWindow(GetDlgItem(dialog, kFontScriptList), FALSE);
      dlg::PostDialogMessage(dialog, kFilterStyles, 0, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wparam) == kFontFaceList && HIWORD(wparam) == CBN_SELCHANGE)
        dlg::PostDialogMessage(dialog, kFilterStyles, 0, 0);
      return 0;
    case kFilterStyles:
      try {
        HWND styles = GetDlgItem(dialog, kFontStyleList);
        // Remembered as text, because deleting entries shifts the indexes. The buffer has one
        // extra character for the closing zero, which is cut off again afterwards.
        std::string remembered;
        const LRESULT selected = dlg::SendMessageA(styles, CB_GETCURSEL, 0, 0);
        if (selected >= 0) {
          const LRESULT length = dlg::SendMessageA(styles, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
          if (length >= 0) {
            remembered.assign(static_cast<size_t>(length) + 1, '\0');
            if (dlg::SendMessageA(styles, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                  reinterpret_cast<LPARAM>(remembered.data())) < 0)
              remembered.clear();
            remembered.resize(std::strlen(remembered.c_str()));
          }
        }
        // Runs from the last entry to the first, so a deletion does not move the entries still to
        // be visited.
        for (LRESULT i = dlg::SendMessageA(styles, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
          const LRESULT length = dlg::SendMessageA(styles, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
          if (length < 0) continue;
          std::string text(static_cast<size_t>(length) + 1, '\0');
          dlg::SendMessageA(styles, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text.data()));
          text.resize(std::strlen(text.c_str()));
          if (IsSlantedStyle(platform::cp932_to_wide(text)))
            dlg::SendMessageA(styles, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        }
        ReselectComboText(styles, remembered.c_str());
      } catch (const std::exception&) {
        // The list stays as it is.
      }
      return 1;
    default:
      return 0;
  }
}

bool ChooseMessageFont(HWND page) {
  try {
    const D3DFontDesc& fallback = DefaultMessageFont();
    // Everything but face and weight comes from the default font; those two come from the current
    // record, so the dialog opens on the present choice.
    LOGFONTA font = fallback.log_font;
    std::memcpy(font.lfFaceName, MessageFontRecord.log_font.lfFaceName, LF_FACESIZE);
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    font.lfWeight = MessageFontRecord.log_font.lfWeight;
    font.lfHeight = 22;
    CHOOSEFONTA choose{};
    choose.lStructSize = 60;
    choose.hwndOwner = page;
    choose.lpLogFont = &font;
    choose.Flags = kChooseFlags;
    choose.lpfnHook = ChooseFontHook;
    if (!ChooseFontA(&choose)) return false;
    font.lfItalic = font.lfUnderline = font.lfStrikeOut = 0;
    // The default is stored as no value at all, so LoadMessageFont then takes the first entry of
    // whichever preset group is current.
    if (font.lfWeight == fallback.log_font.lfWeight &&
        SameFace(font.lfFaceName, fallback.log_font.lfFaceName)) {
      DeleteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont");
    } else {
      const std::array<uint8_t, 60> bytes = EncodeLogFont(font);
      WriteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", REG_BINARY, bytes.data(), 60);
    }
    LoadMessageFont();
    const char* face = MessageFontRecord.log_font.lfFaceName;
    SetDlgItemTextA(page, 1165, face);
    // TRUE prints the number as signed, so a negative offset keeps its minus.
    SetDlgItemInt(page, 1174, static_cast<UINT>(FaceOffsetHundredths(face, true)), TRUE);
    return true;
  } catch (const std::exception& error) {
    LogPrintf("ChooseMessageFont: %s\n", error.what());
    MessageBeep(MB_ICONHAND);
    return false;
  }
}
