// The program's modules, loaded when first needed: Qt's side of the desktop
// (libquorel-qt.so) and the archives (libquorel-archive.so, for --unpack and
// --export-web). They are in lib/quorel beside the program's bin folder, or, when
// there is no such folder, in the build's.
#pragma once
#include <string>

namespace quorel {

// The folder of the running program (host bytes), ending in "/".
std::string ProgramFolder();

// A function of a module, the module loaded at the first call; null when the module
// or the function is missing (then it says why on standard error).
void* ModuleFunction(const char* module, const char* function);

}  // namespace quorel
