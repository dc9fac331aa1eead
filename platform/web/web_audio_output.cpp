/*
 * Keeps the loaded MIDI file's bytes and hands them to the player page for music, and passes each
 * wave effect straight through.
 */
#include "web_audio_output.h"

extern "C" {
int quorel_js_play_music(const void* bytes, int length);
void quorel_js_stop_music();
int quorel_js_music_stopped();
void quorel_js_play_effect(const void* bytes, int length);
}

namespace quorel {

namespace {

// A standard MIDI file starts with its header chunk.
bool IsMidi(const std::string& bytes) { return bytes.rfind("MThd", 0) == 0; }

}  // namespace

bool WebAudioOutput::LoadMusic(std::string bytes, const std::string&) {
  // Unloading first means a rejected file leaves no music loaded.
  UnloadMusic();
  if (!IsMidi(bytes)) return false;
  music_ = std::move(bytes);
  return true;
}

bool WebAudioOutput::PlayMusic() {
  if (music_.empty()) return false;
  return quorel_js_play_music(music_.data(), static_cast<int>(music_.size())) != 0;
}

void WebAudioOutput::StopMusic() { quorel_js_stop_music(); }

// Nothing loaded reads as not playing, whatever the page reports.
bool WebAudioOutput::MusicPlaying() { return !music_.empty() && !quorel_js_music_stopped(); }

void WebAudioOutput::UnloadMusic() {
  // With nothing loaded the page is not told to stop.
  if (music_.empty()) return;
  quorel_js_stop_music();
  music_.clear();
}

void WebAudioOutput::PlayWave(std::string bytes) {
  quorel_js_play_effect(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace quorel
