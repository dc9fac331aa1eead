// Character codes of /asc and /chr in code page 932.
#pragma once
#include <cstdint>

namespace quorel {

// A one-byte code 0 to 255, or lead*256+trail as a signed 16-bit number.
// A character the code page cannot hold gives the code of "?" (63), as any text
// written in the code page carries it.
int32_t CodeOfChar(char16_t c);
// The character of a code from -32768 to 65535 (negative codes are the 16-bit
// form of two-byte codes); fault 5 outside that range. A code with no character
// in the code page gives U+FFFD, as the script reader does for unknown bytes.
char16_t CharOfCode(int32_t code);

}  // namespace quorel
