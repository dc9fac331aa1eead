/*
 * Builds upper-case hexadecimal texts. HexFormOf works out the digits and the length first, and
 * WriteTo then writes them into room of exactly that length.
 */
#include "functions/hex_text.h"

#include "core/faults.h"

namespace quorel {

HexForm HexFormOf(int32_t value, int32_t digits) {
  if (digits > 32767) ThrowFault(kFaultOverflow);
  HexForm form{};
  char16_t backwards[8];
  uint32_t bits = static_cast<uint32_t>(value);
  // A do-while loop, so 0 still gives the digit "0"; -1 gives eight F's.
  do {
    backwards[form.count++] = u"0123456789ABCDEF"[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  for (size_t k = 0; k < form.count; ++k) form.digits[k] = backwards[form.count - 1 - k];
  form.width = digits <= 0 ? form.count : static_cast<size_t>(digits);
  return form;
}

void HexForm::WriteTo(char16_t* out) const {
  // When the width is too narrow, only the low-order digits are kept: 0x1234 in width 2 gives
  // "34". A wider width pads with zeros: 0xA in width 4 gives "000A".
  if (width <= count) {
    for (size_t k = count - width; k < count; ++k) *out++ = digits[k];
    return;
  }
  for (size_t k = count; k < width; ++k) *out++ = u'0';
  for (size_t k = 0; k < count; ++k) *out++ = digits[k];
}

Text HexText(int32_t value, int32_t digits) {
  HexForm form = HexFormOf(value, digits);
  Text text(form.width, u'\0');
  form.WriteTo(text.data());
  return text;
}

}  // namespace quorel
