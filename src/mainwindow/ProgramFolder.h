// The program folder: root of the cache, the temporary files and the pictures.
#pragma once

#include <string>

// The folder of the executable when it holds the program's pictures and can be written (a
// build tree or a portable copy); otherwise the user's data folder for the program.
std::string ProgramFolder();
// Tests and the start-up can name the folder outright.
void SetProgramFolder(const std::string& folder);
// A picture or help file of the program: in the program folder, else in the folder of the
// executable, else in the installed data folder. The path in the program folder when none has it.
std::string PictureFile(const std::string& programFolder, const std::string& name);
