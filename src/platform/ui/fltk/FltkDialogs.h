// The standard boxes of the FLTK backend: our own small modal windows, so that the prompt is
// shown exactly as the program wrote it and the buttons are the ones its flags ask for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ui::fltk {

// The buttons of a message box, left to right, as the answers they give.
std::vector<int> MessageButtons(int flags);
// The answer of the button that Enter presses at first (the default button).
int DefaultAnswer(int flags);
// The answer when the box is closed or Escape is pressed; 0 when it cannot be closed that way.
int EscapeAnswer(int flags);

int RunMessageBox(const std::string& prompt, int flags, const std::string& title);
std::optional<std::string> RunInputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText);

}  // namespace ui::fltk
