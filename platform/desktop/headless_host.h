// The host of a run without a window: boxes written to standard error, answers
// taken from a file, events none but the music's timer. It needs no Qt.
#pragma once
#include <cstdint>

#include "answers.h"
#include "desktop_host.h"

namespace quorel {

class HeadlessHost : public DesktopHost {
 public:
  explicit HeadlessHost(Answers& answers) : answers_(answers) {}

  void SetMusicTimer(bool on) override;

  // Host
  void SetCaption(const Text&) override {}
  int MessageBox(int style, const Text& title, const Text& text, bool answerable) override;
  void WriteErrorLine(const Text& line) override;
  std::optional<Text> InputBox(const Text& prompt, const Text& initial) override;
  Text FileDialog(bool save, const Text& filter, const Text& folder) override;
  void ProcessEvents() override;
  void WaitForEvents(int ms) override;
  bool CloseRequested() const override { return false; }
  uint16_t KeyState(int) override { return 0; }

  // PageView: nothing is shown.
  void RepaintNow(const Rect&) override {}
  void ScheduleRepaint(const Rect&) override {}
  void ResizeClient(int, int) override {}

 private:
  // Calls onMusicTimer when its second has come.
  void FireDueTimer(int64_t now);

  Answers& answers_;
  int64_t musicDueMs_ = -1;  // -1: the timer is stopped
};

}  // namespace quorel
