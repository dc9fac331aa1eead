// Reading a plain script and writing its enciphered file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "scriptformat.h"

namespace encoder {

// A key in 144..243 from a generator seeded with the clock.
uint8_t ChooseKey();

// Writes the enciphered form of `source` to `output`, replacing any older file. A
// UTF-8 source (by its mark, by its bytes or by `encoding`) is written as code page 932
// text with CR LF line ends, as quorel reads enciphered scripts.
// Returns the message of the failure, or nothing on success.
std::optional<std::string> EncodeScript(const std::string& source, const std::string& output,
                                        uint8_t key,
                                        scriptformat::Encoding encoding = scriptformat::Encoding::kGuess);

}  // namespace encoder
