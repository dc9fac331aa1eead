// What the interpreter needs from the desktop: the window caption, message,
// input and file boxes, event processing, the clock and the keyboard.
// The Qt side implements it; unit tests use a fake.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "language/value.h"

namespace quorel {

// Message box styles and answers, as the scripts know them.
enum BoxStyle { kBoxOk = 0, kBoxYesNo = 4, kIconStop = 16, kIconQuestion = 32,
                kIconExclamation = 48, kIconInformation = 64 };
enum BoxAnswer { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

class Host {
 public:
  virtual ~Host() = default;

  virtual void SetCaption(const Text& caption) = 0;
  // Shows a modal box and returns the button pressed. Error boxes are not
  // answerable: a headless run takes no answer for them.
  virtual int MessageBox(int style, const Text& title, const Text& text, bool answerable) = 0;
  // Writes one line to standard error (an error in the form editors jump to).
  // A host without a terminal has nowhere to put it.
  virtual void WriteErrorLine(const Text& /*line*/) {}
  // Shows the input box; nothing when it was cancelled.
  virtual std::optional<Text> InputBox(const Text& prompt, const Text& initial) = 0;
  // Shows the open or save dialog; the empty text when it was cancelled.
  virtual Text FileDialog(bool save, const Text& filter, const Text& folder) = 0;

  // Handles every pending window event once, then returns.
  virtual void ProcessEvents() = 0;
  // Sleeps on the event queue, handling events, for at most `ms` milliseconds.
  virtual void WaitForEvents(int ms) = 0;
  // True once the user has closed the window.
  virtual bool CloseRequested() const = 0;

  // Milliseconds of a monotonic clock, wrapping at 32 bits.
  virtual uint32_t TickCount() = 0;
  // The calendar time that /date and /time read, in seconds since 1970.
  virtual std::time_t CalendarTime() { return std::time(nullptr); }
  // The state word of a key by its virtual-key number: nonzero while it is down.
  virtual uint16_t KeyState(int key) = 0;

  // A host whose event loop must get its turn while a script computes (the
  // browser), or whose machine puts faster code to use only between calls
  // (WebAssembly), wants a pulse every few thousand statements of the main loop.
  virtual bool WantsPulse() const { return false; }
  virtual void Pulse() {}

  // A file the script wrote was committed whole under this name (host bytes): a
  // host that keeps files elsewhere (the browser's storage) stores it before the
  // script goes on.
  virtual void FileCommitted(const std::string& /*hostPath*/) {}
};

}  // namespace quorel
