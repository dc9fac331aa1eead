/*
 * Builds and inspects the enciphered script form: hasMagic and storedKey read the header of a
 * file, and encipher writes the header, the enciphered bytes and the end byte.
 */
#include "scriptformat.h"

namespace scriptformat {

namespace {
// Reads past the end give 0, so a short file fails hasMagic instead of reading outside it.
uint8_t byteAt(std::string_view file, size_t i) {
  return i < file.size() ? static_cast<uint8_t>(file[i]) : 0;
}
}  // namespace

bool hasMagic(std::string_view file) {
  for (int w = 0; w < 3; ++w) {
    // Each word is two bytes, low byte first.
    uint16_t word = static_cast<uint16_t>(byteAt(file, 2 * w) | (byteAt(file, 2 * w + 1) << 8));
    if (word != kMagicWords[w]) return false;
  }
  return true;
}

uint8_t storedKey(std::string_view file) { return byteAt(file, 6) ^ kKeyMask; }

std::string encipher(std::string_view plain, uint8_t key) {
  std::string out;
  out.reserve(plain.size() + kHeaderSize + 1);
  for (uint16_t w : kMagicWords) {
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
  }
  out.push_back(static_cast<char>(key ^ kKeyMask));
  // hasMagic and storedKey never read this zero byte.
  out.push_back('\0');
  for (char c : plain) out.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ key));
  // The key, unmasked, comes once more after the enciphered bytes.
  out.push_back(static_cast<char>(key));
  return out;
}

}  // namespace scriptformat
