// Reading a plain script and writing its enciphered file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace encoder {

// A key in 144..243 from a generator seeded with the clock.
uint8_t ChooseKey();

// Writes the enciphered form of `source` to `output`, replacing any older file.
// Returns the message of the failure, or nothing on success.
std::optional<std::string> EncodeScript(const std::string& source, const std::string& output,
                                        uint8_t key);

}  // namespace encoder
