#include "modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>

namespace quorel {

std::string ProgramFolder() {
  std::string path(4096, '\0');
  ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(size > 0 ? static_cast<size_t>(size) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

void* ModuleFunction(const char* module, const char* function) {
  std::string path = ProgramFolder() + "../lib/quorel/" + module;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::string missing = dlerror();
    // A program copied out of its build still finds the build's modules.
    path = std::string(QUOREL_BUILD_MODULE_DIR "/") + module;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::cerr << "quorel: " << missing << "\n";
      return nullptr;
    }
  }
  void* found = dlsym(handle, function);
  if (!found) std::cerr << "quorel: " << function << " is missing from " << path << "\n";
  return found;
}

}  // namespace quorel
