#include "web_host.h"

#include <emscripten.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "cp932.h"
#include "utf8.h"

// The player page's side (library_quorel.js). Texts cross as UTF-8.
extern "C" {
void quorel_js_set_caption(const char* caption);
int quorel_js_message_box(int style, const char* title, const char* text);
char* quorel_js_input_box(const char* prompt, const char* initial);
char* quorel_js_file_dialog(int save, const char* filter, const char* folder);
void quorel_js_yield(int ms);
int quorel_js_key_state(int key);
int quorel_js_mouse(double* x, double* y);
void quorel_js_file_committed(const char* path);
}

namespace quorel {

namespace {

// Between two turns of the browser the engine runs at most this long: the page
// stays responsive while a script computes or loops.
constexpr uint32_t kTurnMs = 40;
constexpr uint32_t kMusicTickMs = 1000;

std::string Utf8(const Text& t) { return cp932::toUtf8(t); }

// Box texts use CR (and CR LF) between lines.
std::string BoxText(const Text& t) {
  std::string s = Utf8(t), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A text the page returned (malloc'd UTF-8), freed here; nothing for a null pointer.
std::optional<Text> Taken(char* utf8) {
  if (!utf8) return std::nullopt;
  Text t = cp932::fromUtf8(utf8);
  std::free(utf8);
  return t;
}

}  // namespace

WebHost::WebHost(bool inBrowser, Answers& answers) : inBrowser_(inBrowser), answers_(answers) {}

void WebHost::SetMusicTimer(bool on) {
  musicTimer_ = on;
  musicTickAt_ = TickCount() + kMusicTickMs;
}

void WebHost::SetCaption(const Text& caption) {
  if (inBrowser_) quorel_js_set_caption(Utf8(caption).c_str());
}

int WebHost::HeadlessBox(int style, const Text& title, const Text& text, bool answerable) {
  std::cerr << Utf8(title) << "\n" << BoxText(text) << std::endl;
  return answers_.BoxButton((style & kBoxYesNo) != 0, answerable);
}

int WebHost::MessageBox(int style, const Text& title, const Text& text, bool answerable) {
  if (!inBrowser_) return HeadlessBox(style, title, text, answerable);
  if (onPresent) onPresent();
  int answer = quorel_js_message_box(style, Utf8(title).c_str(), BoxText(text).c_str());
  yieldedAt_ = TickCount();
  if (style & kBoxYesNo) return answer == kAnswerNo ? kAnswerNo : kAnswerYes;
  return kAnswerOk;
}

// In the browser standard error is the page's console.
void WebHost::WriteErrorLine(const Text& line) { std::cerr << Utf8(line) << std::endl; }

std::optional<Text> WebHost::InputBox(const Text& prompt, const Text& initial) {
  if (!inBrowser_) {
    return answers_.InputText(initial);
  }
  if (onPresent) onPresent();
  std::optional<Text> answer = Taken(quorel_js_input_box(Utf8(prompt).c_str(), Utf8(initial).c_str()));
  yieldedAt_ = TickCount();
  return answer;
}

Text WebHost::FileDialog(bool save, const Text& filter, const Text& folder) {
  if (!inBrowser_) {
    return answers_.FilePath();
  }
  if (onPresent) onPresent();
  std::optional<Text> path =
      Taken(quorel_js_file_dialog(save ? 1 : 0, Utf8(filter).c_str(), Utf8(folder).c_str()));
  yieldedAt_ = TickCount();
  return path.value_or(Text());
}

void WebHost::Yield(int ms) {
  if (inBrowser_ && onPresent) onPresent();
  if (inBrowser_) quorel_js_yield(ms < 0 ? 0 : ms);
  else if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
  yieldedAt_ = TickCount();
  HandleEvents();
}

void WebHost::HandleEvents() {
  if (inBrowser_) {
    double x = 0, y = 0;
    if (quorel_js_mouse(&x, &y) && onMouseMove) onMouseMove(x, y);
  }
  if (musicTimer_ && static_cast<int32_t>(TickCount() - musicTickAt_) >= 0) {
    musicTickAt_ = TickCount() + kMusicTickMs;
    if (onMusicTimer) onMusicTimer();
  }
}

void WebHost::ProcessEvents() {
  // The browser gets its turn when the engine has had the processor a while; in
  // between, what has come in is handled at once.
  if (inBrowser_ && TickCount() - yieldedAt_ >= kTurnMs / 4) Yield(0);
  else HandleEvents();
}

void WebHost::WaitForEvents(int ms) {
  if (!inBrowser_ || ms <= 0) {
    Yield(ms);
    return;
  }
  // The wait ends on time even when the browser wakes the engine early.
  uint32_t until = TickCount() + static_cast<uint32_t>(ms);
  do {
    Yield(static_cast<int>(until - TickCount()));
  } while (static_cast<int32_t>(until - TickCount()) > 0);
}

// Only the browser's own work runs here: the engine handles no event in the middle
// of the main loop.
void WebHost::Pulse() {
  if (!inBrowser_ || TickCount() - yieldedAt_ < kTurnMs) return;
  if (onPresent) onPresent();
  quorel_js_yield(0);
  yieldedAt_ = TickCount();
}

void WebHost::FileCommitted(const std::string& hostPath) {
  if (inBrowser_) quorel_js_file_committed(hostPath.c_str());
}

uint32_t WebHost::TickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

uint16_t WebHost::KeyState(int key) {
  if (!inBrowser_ || key < 1 || key > 255) return 0;
  return static_cast<uint16_t>(quorel_js_key_state(key));
}

}  // namespace quorel
