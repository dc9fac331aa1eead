/*
 * Opens a module from lib/quorel beside the program's bin folder, or from the build's folder when
 * that is absent. It then looks up one function in it, and says on standard error why when the
 * module or the function is missing.
 */
#include "modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>

namespace quorel {

std::string ProgramFolder() {
  std::string path(4096, '\0');
  ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  // When readlink fails, the path is empty, and rfind's npos plus one makes the returned folder
  // empty too.
  path.resize(size > 0 ? static_cast<size_t>(size) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

void* ModuleFunction(const char* module, const char* function) {
  std::string folder = ProgramFolder() + "../lib/quorel/";
  // A program copied out of its build, with no modules beside it, uses the build's.
  if (access(folder.c_str(), F_OK) != 0) folder = QUOREL_BUILD_MODULE_DIR "/";
  std::string path = folder + module;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "quorel: " << dlerror() << "\n";
    return nullptr;
  }
  void* found = dlsym(handle, function);
  if (!found) std::cerr << "quorel: " << function << " is missing from " << path << "\n";
  return found;
}

}  // namespace quorel
