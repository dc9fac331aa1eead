/*
 * Maps characters to script codes and back through code page 932, using cp932.
 */
#include "functions/char_codes.h"

#include "core/faults.h"
#include "cp932.h"

namespace quorel {

int32_t CodeOfChar(char16_t c) {
  uint8_t bytes[2];
  int n = cp932::encodeChar(c, bytes);
  if (n == 0) return u'?';
  if (n == 1) return bytes[0];
  // The bytes 0x82 and 0xA0 make 0x82A0 = 33440, which is held as the signed 16-bit number -32096.
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] << 8 | bytes[1]));
}

char16_t CharOfCode(int32_t code) {
  if (code < -32768 || code > 65535) ThrowFault(kFaultInvalidArgument);
  uint16_t bits = static_cast<uint16_t>(code);
  // A code below 256 is one byte; -32096 becomes 33440 here and decodes as the pair 0x82, 0xA0.
  if (bits < 256) return cp932::decodeSingle(static_cast<uint8_t>(bits));
  return cp932::decodePair(static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits & 0xFF));
}

}  // namespace quorel
