/*
 * Loads SDL and SDL_mixer with dlopen on first request and fills the single shared SdlLibrary with
 * function pointers looked up by name. LoadSdl and LoadMixer each load only once, keeping the
 * result in a function-local static. LoadMixer loads SDL itself first. Sdl returns the table even
 * when loading failed.
 */
#include "sdl_library.h"

#include <dlfcn.h>

#include <initializer_list>
#include <iostream>

namespace quorel {

namespace {

SdlLibrary library;

// Loads the libraries and finds each function `resolve` names in them.
template <typename Resolve>
bool Load(std::initializer_list<const char*> names, Resolve resolve) {
  // Room for three handles; the longest list passed in names two libraries.
  void* handles[3] = {};
  size_t count = 0;
  for (const char* name : names) {
    handles[count] = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (!handles[count++]) {
      std::cerr << "quorel: " << dlerror() << "\n";
      return false;
    }
  }
  auto find = [&](const char* name) -> void* {
    for (size_t i = 0; i < count; ++i)
      if (void* f = dlsym(handles[i], name)) return f;
    std::cerr << "quorel: " << name << " is missing from SDL's libraries\n";
    return nullptr;
  };
  return resolve(find);
}

// Looks up every name even after one fails, so each missing function gets reported; found ends
// false if any lookup failed.
#define QUOREL_SDL_RESOLVE(name) \
  found = (library.name = reinterpret_cast<decltype(library.name)>(find(#name))) != nullptr && found;

}  // namespace

const SdlLibrary* LoadSdl() {
  static const bool loaded = Load({"libSDL2-2.0.so.0"}, [](auto find) {
    bool found = true;
    QUOREL_SDL_FUNCTIONS(QUOREL_SDL_RESOLVE)
    return found;
  });
  return loaded ? &library : nullptr;
}

const SdlLibrary* LoadMixer() {
  static const bool loaded = LoadSdl() && Load({"libSDL2_mixer-2.0.so.0", "libasound.so.2"}, [](auto find) {
    bool found = true;
    QUOREL_MIXER_FUNCTIONS(QUOREL_SDL_RESOLVE)
    return found;
  });
  return loaded ? &library : nullptr;
}

#undef QUOREL_SDL_RESOLVE

const SdlLibrary& Sdl() { return library; }

}  // namespace quorel
