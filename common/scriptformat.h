// The two script file forms: plain bytes, and the enciphered form
// (magic "Quorel", masked key, a zero byte, every byte XOR key, the key as end byte).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace scriptformat {

constexpr uint8_t kKeyMask = 0x5A;
constexpr uint16_t kMagicWords[3] = {30033, 29295, 27749};  // "Quorel" as little-endian words
constexpr size_t kHeaderSize = 8;
constexpr int kFirstKey = 144;
constexpr int kKeyCount = 100;

// How the bytes of a plain script are taken: UTF-8 when it starts with the byte-order
// mark; else as guessed from its bytes (utf8::Detector), or as the command line says.
enum class Encoding { kGuess, kCodePage932, kUtf8 };

// True when the bytes start with the magic (missing bytes read as 0).
bool hasMagic(std::string_view file);
// The key stored in a file that hasMagic() accepted.
uint8_t storedKey(std::string_view file);
// The enciphered file for the plain bytes with the given key.
std::string encipher(std::string_view plain, uint8_t key);

}  // namespace scriptformat
