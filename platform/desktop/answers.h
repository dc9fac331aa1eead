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

 private:
  std::deque<Text> lines_;
};

}  // namespace quorel
