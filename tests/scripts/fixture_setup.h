// A fixture's run folder: its supplied files and its script, converted and, when
// asked for, enciphered. Shared by every runner of the fixture table.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

namespace fixture {

// Fills `dir` for the run and returns the script to run; the empty path (with the
// failure recorded) when the script cannot be written.
fs::path PrepareRun(const Fixture& f, const Expectation& e, const fs::path& dir, const std::string& qrs2qrx);

// The headless command line that runs the fixture's script with `program`, writing
// its transcript to `transcript` and taking the fixture's answers when it has them.
std::vector<std::string> RunArguments(const std::string& program, const Fixture& f, const fs::path& transcript,
                                      const fs::path& script);

}  // namespace fixture
