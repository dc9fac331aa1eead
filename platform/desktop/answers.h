// Answers for the modal prompts of a headless run, one per line, taken in order.
#pragma once
#include <deque>
#include <optional>
#include <string>

#include "language/value.h"

namespace quorel {

class Answers {
 public:
  // Reads the file; false when it cannot be read.
  bool Load(const std::string& path);
  // The next answer, or nothing when none is left. Lines look like "ok", "yes",
  // "no", "cancel", "text:STRING", "file:PATH".
  std::optional<Text> Next();

  // What the next answer gives each prompt. A message box: its button (yes and no
  // only for a yes-no box), the first one when the answer does not fit or none is
  // left, and for a box that cannot be answered without taking an answer. An input
  // box: the text, the default text for an answer that does not fit, nothing when
  // cancelled. A file dialog: the path, or the empty text (cancelled).
  int BoxButton(bool yesNo, bool answerable);
  std::optional<Text> InputText(const Text& initial);
  Text FilePath();

 private:
  std::deque<Text> lines_;
};

}  // namespace quorel
