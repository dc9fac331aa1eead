#include "functions/hex_text.h"

#include "core/faults.h"

namespace quorel {

Text HexText(int32_t value, int32_t digits) {
  if (digits > 32767) ThrowFault(kFaultOverflow);
  uint32_t bits = static_cast<uint32_t>(value);
  Text hex;
  do {
    hex.insert(hex.begin(), u"0123456789ABCDEF"[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  if (digits <= 0) return hex;
  size_t width = static_cast<size_t>(digits);
  if (hex.size() >= width) return hex.substr(hex.size() - width);
  return Text(width - hex.size(), u'0') + hex;
}

}  // namespace quorel
