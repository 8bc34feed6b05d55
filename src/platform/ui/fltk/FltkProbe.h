// What the windows show, written to a file on request, for the journey tests that drive the
// real program from outside. With PELLANDOR_PROBE naming a file, SIGUSR1 makes the program
// write every shown window and the controls in it there (captions, texts, places, focus, what
// was drawn on picture boxes, grid cells), through a temporary file and a rename, so that a
// reader never sees half a picture. Without the variable nothing is installed.
#pragma once

#include <string>

namespace ui::fltk {

void InstallProbe();
// The text that InstallProbe writes, made now.
std::string DescribeWindows();

}  // namespace ui::fltk
