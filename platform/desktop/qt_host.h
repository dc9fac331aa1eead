// The desktop behind the interpreter: a Qt window, Qt boxes and dialogs, or, in a
// headless run, boxes written to standard error and answers taken from a file.
#pragma once
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>

#include "answers.h"
#include "core/host.h"
#include "gamepads.h"
#include "graphics/pages.h"
#include "screen_window.h"

namespace quorel {

class QtHost : public Host, public PageView {
 public:
  QtHost(bool headless, Pages& pages, Answers& answers);
  ~QtHost() override;

  ScreenWindow& Window() { return *window_; }
  // Shows the window at a zoom of 1 to 8, or 0 for the automatic choice.
  void Show(int zoom, bool fullScreen);
  // Starts or stops the music's one-second repeat timer.
  void SetMusicTimer(bool on);
  std::function<void()> onMusicTimer;

  // Host
  void SetCaption(const Text& caption) override;
  int MessageBox(int style, const Text& title, const Text& text, bool answerable) override;
  void WriteErrorLine(const Text& line) override;
  std::optional<Text> InputBox(const Text& prompt, const Text& initial) override;
  Text FileDialog(bool save, const Text& filter, const Text& folder) override;
  void ProcessEvents() override;
  void WaitForEvents(int ms) override;
  bool CloseRequested() const override { return closed_; }
  uint32_t TickCount() override;
  uint16_t KeyState(int key) override;

  // PageView
  void RepaintNow(const Rect& area) override;
  void ScheduleRepaint(const Rect& area) override;
  void ResizeClient(int width, int height) override;

 private:
  int HeadlessBox(int style, const Text& title, const Text& text, bool answerable);

  bool headless_;
  Pages& pages_;
  Answers& answers_;
  std::unique_ptr<ScreenWindow> window_;
  QEventLoop* waiting_ = nullptr;
  bool closed_ = false;
  QTimer musicTimer_;
  std::unique_ptr<Gamepads> pads_;  // with a window only
};

}  // namespace quorel
