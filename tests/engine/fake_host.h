// A host with no window: boxes are recorded and answered with their first button.
#pragma once
#include <string>
#include <vector>

#include "core/host.h"

namespace quorel {

// Every box is answered with kAnswerOk without being shown, input boxes come back cancelled, file
// dialogs come back empty, and no close request, tick or key is ever reported.
class FakeHost : public Host {
 public:
  void SetCaption(const Text&) override {}
  int MessageBox(int, const Text&, const Text& text, bool) override {
    boxes.push_back(text);
    return kAnswerOk;
  }
  std::optional<Text> InputBox(const Text&, const Text&) override { return std::nullopt; }
  Text FileDialog(bool, const Text&, const Text&) override { return {}; }
  void ProcessEvents() override {}
  void WaitForEvents(int) override {}
  bool CloseRequested() const override { return false; }
  uint32_t TickCount() override { return 0; }
  uint16_t KeyState(int) override { return 0; }
  void FileCommitted(const std::string& hostPath) override { committed.push_back(hostPath); }

  // Holds only the message text of each box, in the order shown, so a test can look at the last
  // one or count them.
  std::vector<Text> boxes;
  // Each host path handed to FileCommitted, in order, so a test can check which files a run
  // reported as saved.
  std::vector<std::string> committed;
};

}  // namespace quorel
