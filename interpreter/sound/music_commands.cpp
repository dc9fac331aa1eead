// /music, the music device's commands, and the repeat timer's check.
#include <cctype>
#include <string>

#include "core/commands.h"
#include "core/run.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace quorel {

namespace {

// When a transcript is kept, each command is written to it before being sent; the return value is
// the device's result code.
int SendMusicCommand(Interp& in, const Text& command, std::string& answer) {
  if (in.transcript) in.transcript->Write("music", {command});
  return SoundOf(in).Music().Send(command, answer);
}

int SendMusicCommand(Interp& in, const Text& command) {
  std::string ignored;
  return SendMusicCommand(in, command, ignored);
}

}  // namespace

void PlayMusicFile(Interp& in, const Text& name) {
  // The current file is stopped and closed before any new one is opened, and the results of these
  // calls are ignored.
  SendMusicCommand(in, u"stop midifile ");
  SendMusicCommand(in, u"close midifile");
  if (name.empty()) return;
  SendMusicCommand(in, u"open \"" + name + u"\" type sequencer alias midifile");
  SendMusicCommand(in, u"play midifile from 0");
}

void MusicTimerTick(Interp& in) {
  std::string answer(15, ' ');
  // With no device there is nothing to restart.
  if (SendMusicCommand(in, u"status midifile mode", answer) == kMciNoDevice) return;
  // Only the first seven characters of the answer are compared with STOPPED, with case ignored.
  std::string mode = answer.substr(0, 7);
  for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (mode != "STOPPED") return;
  // Mode 0 repeats; for any other mode, music that has stopped stays stopped.
  if (SoundOf(in).musicMode != 0) return;
  SendMusicCommand(in, u"play midifile from 0");
}

void CmdMusic(Interp& in, Arg arg, int) {
  Text name = EvalText(in, arg).str();
  int16_t mode = EvalInt16(in, NextArg(in));
  Sound& sound = SoundOf(in);
  // A nonzero second argument selects play-once, stored as 1. An empty name leaves the mode as it
  // was and turns the repeat timer off.
  if (!name.empty()) sound.musicMode = mode == 0 ? 0 : 1;
  sound.EnableTimer(!name.empty());
  PlayMusicFile(in, name);
}

}  // namespace quorel
