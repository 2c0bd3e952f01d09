// Fills what the shell and the scenario engine ask of the system menu and the
// message boxes.
#pragma once

#include <functional>
#include <memory>
#include <string>

void register_sysmenu();

// Shows a camp notice (OK) or question (yes/no) as an in-window message box;
// `answered` gets true for OK or yes. The box stays until answered.
std::shared_ptr<void> show_camp_message_box(const std::string& text, bool question,
                                            std::function<void(bool yes)> answered);
