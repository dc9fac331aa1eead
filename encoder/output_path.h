// Where the enciphered file of a plain script goes.
#pragma once
#include <string>

namespace encoder {

// The source path up to and including the last "." of its file name, then "qrx".
// A file name without any "." gets ".qrx" appended, so "notes" becomes "notes.qrx".
std::string OutputPathFor(const std::string& source);

}  // namespace encoder
