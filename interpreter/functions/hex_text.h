// The text of /hex: upper-case hexadecimal digits, optionally fixed in width.
#pragma once
#include <cstdint>

#include "language/value.h"

namespace quorel {

// Digits of the value's 32-bit two's complement, no leading zeros. With digits >= 1
// exactly that many characters: zero-padded, or cut to the low-order digits. A width
// above 32767, longer than any length a script can measure, is fault 6.
Text HexText(int32_t value, int32_t digits);

}  // namespace quorel
