// The scenario page's wiring into the settings pages and the main window.
#pragma once

void InstallScenarioPage();
// The windows' fonts, planes, render target and mark go before the device does.
void ReleaseScenarioPage();
