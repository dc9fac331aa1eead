#include "sdl_library.h"

#include <dlfcn.h>

#include <iostream>

namespace quorel {

namespace {

const char* const kLibraries[] = {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libasound.so.2"};

SdlLibrary library;

bool Resolve() {
  void* handles[std::size(kLibraries)];
  for (size_t i = 0; i < std::size(kLibraries); ++i) {
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_GLOBAL);
    if (!handles[i]) {
      std::cerr << "quorel: " << dlerror() << "\n";
      return false;
    }
  }
  auto find = [&](const char* name) -> void* {
    for (void* handle : handles)
      if (void* f = dlsym(handle, name)) return f;
    std::cerr << "quorel: " << name << " is missing from SDL's libraries\n";
    return nullptr;
  };
  bool found = true;
#define QUOREL_SDL_RESOLVE(name) \
  found = (library.name = reinterpret_cast<decltype(library.name)>(find(#name))) != nullptr && found;
  QUOREL_SDL_FUNCTIONS(QUOREL_SDL_RESOLVE)
#undef QUOREL_SDL_RESOLVE
  return found;
}

}  // namespace

const SdlLibrary* LoadSdl() {
  static const bool loaded = Resolve();
  return loaded ? &library : nullptr;
}

const SdlLibrary& Sdl() { return library; }

}  // namespace quorel
