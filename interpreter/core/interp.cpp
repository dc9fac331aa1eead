/*
 * Builds the interpreter state and holds the few members that act on its current statement and its
 * random numbers.
 */
#include "core/interp.h"

#include <chrono>

#include "input/datafile.h"

namespace quorel {

Interp::Interp() : Interp(VariableTable()) {}

// Seeds the generator from the system clock, so runs draw different sequences. The empty piece
// fills index 0, which stays unused.
Interp::Interp(VariableTable&& used)
    : vars(std::move(used)),
      random(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {
  pieces.emplace_back();
}

Interp::~Interp() = default;

TextView Interp::CurrentStatementText() const {
  if (currentStatement) return currentStatement->trimmed;
  return savedStatement;
}

void Interp::SaveCurrentStatement() {
  // Copies the trimmed view into owned text, since it points into a piece that a reload replaces.
  if (currentStatement) savedStatement = currentStatement->trimmed;
  currentStatement = nullptr;
}

void Interp::ClearProgram() {
  program.clear();
  programData = nullptr;
  programCursors = 0;
}

// Keeps the top 53 bits of the 64-bit draw and scales them by 2^-53, giving evenly spaced doubles
// in [0, 1).
double Interp::NextRandom() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

}  // namespace quorel
