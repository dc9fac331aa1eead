/*
 * Serves the program without a window. Boxes and error lines go to standard error as UTF-8,
 * answers come from Answers, and the only event is the music timer, which ProcessEvents and
 * WaitForEvents fire through FireDueTimer.
 */
#include "headless_host.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "cp932.h"

namespace quorel {

namespace {

constexpr int64_t kMusicTimerMs = 1000;

// Box texts use CR (and CR LF) between lines.
Text BoxText(Text text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and the LF kept, while a lone CR becomes LF, so
    // "a\r\nb\rc" becomes "a\nb\nc".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    text[out++] = text[i] == u'\r' ? u'\n' : text[i];
  }
  text.resize(out);
  return text;
}

}  // namespace

void HeadlessHost::SetMusicTimer(bool on) { musicDueMs_ = on ? MonotonicMs() + kMusicTimerMs : -1; }

// A late timer fires once and keeps its beat, or starts a new one when a whole
// second was missed.
void HeadlessHost::FireDueTimer(int64_t now) {
  if (musicDueMs_ < 0 || now < musicDueMs_) return;
  musicDueMs_ += kMusicTimerMs;
  // Example: with the timer due at 1000, a call at 1500 sets the next due time to 2000. With it
  // due at 2000, a call at 3100 finds 3000 already past and sets 4100.
  if (musicDueMs_ <= now) musicDueMs_ = now + kMusicTimerMs;
  if (onMusicTimer) onMusicTimer();
}

int HeadlessHost::MessageBox(int style, const Text& title, const Text& text, bool answerable) {
  std::cerr << cp932::toUtf8(title) << "\n" << cp932::toUtf8(BoxText(text)) << "\n";
  return answers_.BoxButton((style & kBoxYesNo) != 0, answerable);
}

void HeadlessHost::WriteErrorLine(const Text& line) { std::cerr << cp932::toUtf8(line) << std::endl; }

std::optional<Text> HeadlessHost::InputBox(const Text&, const Text& initial) {
  return answers_.InputText(initial);
}

Text HeadlessHost::FileDialog(bool, const Text&, const Text&) { return answers_.FilePath(); }

void HeadlessHost::ProcessEvents() { FireDueTimer(MonotonicMs()); }

void HeadlessHost::WaitForEvents(int ms) {
  // A wait of zero or less fires a due timer once and returns without sleeping.
  int64_t end = MonotonicMs() + std::max(ms, 0);
  for (;;) {
    int64_t now = MonotonicMs();
    FireDueTimer(now);
    if (now >= end) return;
    int64_t wake = musicDueMs_ >= 0 ? std::min(end, musicDueMs_) : end;
    // Sleeps until the deadline or the timer's next second, whichever comes first, and always for
    // at least 1 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(wake - now, 1)));
  }
}

}  // namespace quorel
