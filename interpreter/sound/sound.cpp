#include "sound/sound.h"

namespace quorel {

void Sound::EnableTimer(bool on) {
  if (on == timerEnabled_) return;
  timerEnabled_ = on;
  if (switchTimer_) switchTimer_(on);
}

Sound& SoundOf(Interp& in) {
  if (!in.sound) in.sound = std::make_shared<Sound>();
  in.sound->Music().UseFiles(&in.paths);
  in.sound->Effects().UseFiles(&in.paths);
  return *in.sound;
}

}  // namespace quorel
