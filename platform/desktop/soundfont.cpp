/*
 * Chooses a soundfont for SDL_mixer's MIDI playback from a fixed list of system paths, leaving any
 * choice made through SDL_SOUNDFONTS alone. It runs before every music load, so the static flag
 * keeps the missing-font warning to once per run.
 */
#include "soundfont.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

#include "sdl_calls.h"

namespace quorel {

namespace {

// Debian's default soundfont (an alternative), then the one it usually points at.
const char* const kSoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                   "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

bool IsFile(const char* path) {
  struct stat st{};
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void PrepareSoundFont() {
  static bool warned = false;
  const char* chosen = std::getenv("SDL_SOUNDFONTS");
  // An empty variable counts as unset.
  if (chosen && *chosen) return;
  for (const char* path : kSoundFonts) {
    if (IsFile(path)) {
      Mix_SetSoundFonts(path);
      return;
    }
  }
  if (!warned) {
    warned = true;
    std::cerr << "quorel: no General MIDI soundfont found, so MIDI music is silent; "
                 "install the package fluid-soundfont-gm\n";
  }
}

}  // namespace quorel
