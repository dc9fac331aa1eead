// What quorel's main asks of its host beyond the interpreter's Host and the pages'
// view: a window shown, the music's one-second repeat timer, the mouse.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>

#include "core/host.h"
#include "graphics/pages.h"

namespace quorel {

class DesktopHost : public Host, public PageView {
 public:
  // Shows the window at a zoom of 1 to 8, or 0 for the automatic choice (a host
  // without a window shows nothing).
  virtual void Show(int zoom, bool fullScreen) {}
  // Starts or stops calling onMusicTimer once a second while events are handled.
  virtual void SetMusicTimer(bool on) = 0;
  std::function<void()> onMusicTimer;
  // Mouse moves in page pixels, over the page only.
  std::function<void(double x, double y)> onMouseMove;

  uint32_t TickCount() override { return static_cast<uint32_t>(MonotonicMs()); }

  // Milliseconds of the monotonic clock.
  static int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
  }
};

}  // namespace quorel
