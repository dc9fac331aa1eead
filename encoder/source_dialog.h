// Asking for the plain script when the command line names none.
#pragma once
#include <memory>
#include <string>

class QApplication;

namespace encoder {

// The application on the desktop, or nothing when no desktop can be reached.
// It lives on for the result box.
std::unique_ptr<QApplication> OpenDesktop(int& argc, char** argv);

// The open dialog for plain scripts in the program's folder: the chosen path,
// or the empty text when the user cancelled.
std::string ChooseSource();

}  // namespace encoder
