// The scenario page's wiring into the settings pages and the main window.
#pragma once

void InstallScenarioPage();
