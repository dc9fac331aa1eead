// Random whole programs for the differential test: the language's flow (blocks,
// else branches, loops, jumps, subroutines, links), assignments, arrays, strings,
// data file writes and faults, every loop bounded so that each program ends.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace differential {

// A program: the start script and the script it may link to, each as lines.
struct Program {
  std::vector<std::string> main;
  std::vector<std::string> linked;
};

Program Generate(uint64_t seed);

// The script's text: the lines joined with LF.
std::string Joined(const std::vector<std::string>& lines);

}  // namespace differential
