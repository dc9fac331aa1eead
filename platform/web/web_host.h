// The host in WebAssembly: in node, boxes written to standard error and answers
// taken from a file, as a headless desktop run; in the browser, the player page's
// in-page boxes, its canvas, keys, mouse and gamepads.
#pragma once
#include <functional>

#include "answers.h"
#include "core/host.h"

namespace quorel {

class WebHost : public Host {
 public:
  // `inBrowser`: the player page is there to show boxes and take keys.
  WebHost(bool inBrowser, Answers& answers);

  // Starts or stops the music's one-second repeat timer.
  void SetMusicTimer(bool on);
  std::function<void()> onMusicTimer;
  std::function<void(double, double)> onMouseMove;
  // Called before event processing hands control to the browser: page 0 reaches
  // the canvas there.
  std::function<void()> onPresent;

  void SetCaption(const Text& caption) override;
  int MessageBox(int style, const Text& title, const Text& text, bool answerable) override;
  void WriteErrorLine(const Text& line) override;
  std::optional<Text> InputBox(const Text& prompt, const Text& initial) override;
  Text FileDialog(bool save, const Text& filter, const Text& folder) override;
  void ProcessEvents() override;
  void WaitForEvents(int ms) override;
  bool CloseRequested() const override { return false; }
  uint32_t TickCount() override;
  uint16_t KeyState(int key) override;
  bool WantsPulse() const override { return true; }
  void Pulse() override;
  // In the browser the page stores the file before the script goes on.
  void FileCommitted(const std::string& hostPath) override;

 private:
  int HeadlessBox(int style, const Text& title, const Text& text, bool answerable);
  // Gives the browser its turn (or sleeps `ms` in node), then handles what came in.
  void Yield(int ms);
  void HandleEvents();

  bool inBrowser_;
  Answers& answers_;
  bool musicTimer_ = false;
  uint32_t musicTickAt_ = 0;
  uint32_t yieldedAt_ = 0;
};

}  // namespace quorel
