// The compile step: a loaded script's pieces turned into the forms the main loop runs.
#pragma once
#include <memory>

#include "core/interp.h"

namespace quorel {

// Compiles the pieces of the script just loaded: each statement piece is examined
// once, the argument pieces of its command compiled as expressions, jumps resolved
// to their labels. Nothing is raised here: errors stay with their piece until it runs.
void CompileScript(Interp& in);

// The statement form of one piece text (for a piece reached in a role the compile
// step did not foresee, such as an argument run as a statement).
std::shared_ptr<Statement> CompileStatement(const Interp& in, const Piece& piece);

}  // namespace quorel
