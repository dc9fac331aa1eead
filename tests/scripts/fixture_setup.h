// A fixture's run folder: its supplied files and its script, converted and, when
// asked for, enciphered. Shared by every runner of the fixture table.
#pragma once
#include <filesystem>
#include <string>

#include "fixture.h"

namespace fixture {

// Fills `dir` for the run and returns the script to run; the empty path (with the
// failure recorded) when the script cannot be written.
fs::path PrepareRun(const Fixture& f, const Expectation& e, const fs::path& dir, const std::string& qrs2qrx);

}  // namespace fixture
