/*
 * Plays music and sound effects through SDL_mixer, opening the audio device the first time
 * LoadMusic or PlayWave needs it and recording that attempt so it is made only once. Music is
 * decoded from the in-memory copy held in musicBytes_, which must stay alive as long as the
 * Mix_Music built on it. Each effect is loaded into a chunk and played on a free channel. chunks_
 * remembers the chunk on each channel so it can be freed once that channel falls silent or gets a
 * new sound. The destructor halts and frees anything only when the device was actually opened.
 */
#include "sdl_audio_output.h"

#include <iostream>

#include "language/value.h"
#include "paths.h"
#include "sdl_calls.h"
#include "soundfont.h"

namespace quorel {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// The mixer's buffer size in sample frames, passed as Mix_OpenAudio's chunk size.
constexpr int kChunkFrames = 1024;

// ALSA reports a missing card on standard error, line by line; one line of ours says it.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool IsMidiName(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  Text ext = LowerCase(paths::FromHostBytes(path.substr(dot)));
  return ext == u".mid" || ext == u".midi" || ext == u".rmi" || ext == u".kar";
}

// Wraps the string's bytes without copying them, so the string must outlive the stream; both
// callers pass freesrc 1 so SDL closes the stream itself.
SDL_RWops* ReadFrom(const std::string& bytes) {
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

bool SdlAudioOutput::Open() {
  // A failed open is not retried: later calls return the stored false at once.
  if (tried_) return open_;
  tried_ = true;
  if (!LoadMixer()) {
    std::cerr << "quorel: no audio device, sound is off (SDL's libraries could not be loaded)\n";
    return false;
  }
  // Installed before the audio subsystem starts, so ALSA's own messages are swallowed and only the
  // line below reports the failure.
  snd_lib_error_set_handler(IgnoreAlsaError);
  // Keeps SDL from installing its own handlers for signals such as SIGINT.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "quorel: no audio device, sound is off (" << SDL_GetError() << ")\n";
    return false;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
    std::cerr << "quorel: no audio device, sound is off (" << Mix_GetError() << ")\n";
    // Undoes the subsystem start so a failed open leaves nothing running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Allocates exactly as many mixer channels as chunks_ has slots, so a channel index from
  // Mix_PlayChannel fits the array.
  Mix_AllocateChannels(kEffectChannels);
  open_ = true;
  return true;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (!open_) return;
  // Music is stopped first; then each channel is halted before its chunk is freed, because a chunk
  // must not be freed while it plays.
  UnloadMusic();
  for (int ch = 0; ch < kEffectChannels; ++ch) {
    if (!chunks_[ch]) continue;
    Mix_HaltChannel(ch);
    Mix_FreeChunk(chunks_[ch]);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The music is found by its content, else by the file's extension.
bool SdlAudioOutput::LoadMusic(std::string bytes, const std::string& name) {
  if (!Open()) return false;
  PrepareSoundFont();
  // Releases the old music before musicBytes_ is overwritten, since that music still reads from
  // those bytes.
  UnloadMusic();
  musicBytes_ = std::move(bytes);
  // SDL_mixer first tries to tell the format from the content.
  music_ = Mix_LoadMUS_RW(ReadFrom(musicBytes_), 1);
  // A second try with the type forced to MIDI, made only when the name has a MIDI extension; for
  // example "song.MID" lowercases to ".mid" and matches.
  if (!music_ && IsMidiName(name)) music_ = Mix_LoadMUSType_RW(ReadFrom(musicBytes_), MUS_MID, 1);
  if (!music_) musicBytes_.clear();
  return music_ != nullptr;
}

bool SdlAudioOutput::PlayMusic() {
  if (!music_) return false;
  Mix_HaltMusic();
  return Mix_PlayMusic(music_, 1) == 0;
}

void SdlAudioOutput::StopMusic() {
  if (open_) Mix_HaltMusic();
}

// Short-circuits, so Mix_PlayingMusic is never called before the device is open.
bool SdlAudioOutput::MusicPlaying() { return open_ && Mix_PlayingMusic(); }

void SdlAudioOutput::UnloadMusic() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  musicBytes_.clear();
}

void SdlAudioOutput::PlayWave(std::string bytes) {
  if (!Open()) return;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(ReadFrom(bytes), 1);
  if (!chunk) return;
  // Chunks on finished channels are freed first, so a channel that is reused has usually given up
  // its old chunk already.
  FreeFinishedWaves();
  // -1 asks for the first free channel; the result is -1 when every channel is busy.
  int ch = Mix_PlayChannel(-1, chunk, 0);
  // A channel outside chunks_ has no slot to remember the chunk in, so that sound is stopped and
  // dropped; a negative result means no channel was free.
  if (ch < 0 || ch >= kEffectChannels) {
    if (ch >= 0) Mix_HaltChannel(ch);
    Mix_FreeChunk(chunk);
    return;
  }
  // The channel was free, so the sound it had before is done with.
  if (chunks_[ch]) Mix_FreeChunk(chunks_[ch]);
  chunks_[ch] = chunk;
}

// A chunk may be freed only once its channel has stopped playing it.
void SdlAudioOutput::FreeFinishedWaves() {
  for (int ch = 0; ch < kEffectChannels; ++ch) {
    if (chunks_[ch] && !Mix_Playing(ch)) {
      Mix_FreeChunk(chunks_[ch]);
      chunks_[ch] = nullptr;
    }
  }
}

}  // namespace quorel
