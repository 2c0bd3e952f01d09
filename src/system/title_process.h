// The "Title" process and the title's script-facing operations.
#pragma once

#include <cstdint>

#include "app/frame/process.h"

class CTitleProcess : public CProcess {
 public:
  CTitleProcess();
  ~CTitleProcess() override;
  bool Update(double step) override;
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnPop() override {}
};

// The current title process; null when none.
CTitleProcess* CurrentTitleProcess();

void InitTitle();
void ExecTitle();
void ExitTitle();
void InitMouse();
void ActiveMouse();
void BeginAddTitleItem();
void EndAddTitleItem();
void CaptureTitle();
// Draws the title and the hover balloon now.
void DrawTitleNow();

// The memory scenes.
void MeMenu(int32_t index, const char* const texts[8]);
bool MeCall(int32_t k, const char* label);
bool CallVisual(int32_t index);
// Handles a chosen memory menu entry; true when "_mecall" was called.
bool PollMemoryMenu();

// The pad, wheel and extra keys as posted key presses.
void TitlePadInput(double step);
// Starts the pad's repeat state afresh.
void ResetTitlePadInput();
