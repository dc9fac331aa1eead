// The desktop behind the interpreter with a window: a Qt window, Qt boxes and dialogs.
#pragma once
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "desktop_host.h"
#include "gamepads.h"
#include "screen_window.h"

namespace quorel {

// Made while the Qt application already exists; the window is created here but only shown by Show.
class QtHost : public DesktopHost {
 public:
  explicit QtHost(Pages& pages);
  ~QtHost() override;

  void Show(int zoom, bool fullScreen) override;
  void SetMusicTimer(bool on) override;

  // Host
  void SetCaption(const Text& caption) override;
  // Returns kAnswerYes or kAnswerNo for a yes/no style, and kAnswerOk for any other.
  int MessageBox(int style, const Text& title, const Text& text, bool answerable) override;
  void WriteErrorLine(const Text& line) override;
  std::optional<Text> InputBox(const Text& prompt, const Text& initial) override;
  Text FileDialog(bool save, const Text& filter, const Text& folder) override;
  void ProcessEvents() override;
  void WaitForEvents(int ms) override;
  bool CloseRequested() const override { return closed_; }
  // Polls the gamepads first when they exist.
  uint16_t KeyState(int key) override;

  // PageView
  void RepaintNow(const Rect& area) override;
  void ScheduleRepaint(const Rect& area) override;
  void ResizeClient(int width, int height) override;

 private:
  std::unique_ptr<ScreenWindow> window_;
  // The event loop WaitForEvents is running, or null; a window close quits it.
  QEventLoop* waiting_ = nullptr;
  // Set by a window close and never cleared in the shown code.
  bool closed_ = false;
  // Calls onMusicTimer once a second while started.
  QTimer musicTimer_;
  std::unique_ptr<Gamepads> pads_;  // with a window only
};

}  // namespace quorel
