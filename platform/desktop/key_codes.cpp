/*
 * Maps X keysyms and Qt mouse buttons to Windows virtual-key numbers. VirtualKeysOfKeysym first
 * checks the letter, digit, keypad and function-key ranges by arithmetic, then the FixedKeys
 * table, then PunctuationKeys. PunctuationKeys answers differently for Japanese and other layouts,
 * and an unmapped keysym gives an empty list.
 */
#include "key_codes.h"

#include <utility>

namespace quorel {

namespace {

struct SymKeys {
  unsigned long sym;
  std::vector<int> keys;
};

const std::vector<SymKeys>& FixedKeys() {
  // The table is built once, on the first call. Modifier entries list the shared number first,
  // then the one for their side.
  static const std::vector<SymKeys> table = {
      {0xff08, {8}},  {0xff09, {9}},  {0xfe20, {9}},  {0xff0b, {12}}, {0xff0d, {13}},
      {0xff8d, {13}}, {0xffe1, {16, 160}}, {0xffe2, {16, 161}}, {0xffe3, {17, 162}},
      {0xffe4, {17, 163}}, {0xffe9, {18, 164}}, {0xffea, {18, 165}}, {0xfe03, {18, 165}},
      {0xff13, {19}}, {0xffe5, {20}}, {0xff27, {21}}, {0xff1b, {27}}, {0xff23, {28}},
      {0xff22, {29}}, {0x20, {32}},  {0xff55, {33}}, {0xff56, {34}}, {0xff57, {35}},
      {0xff50, {36}}, {0xff51, {37}}, {0xff52, {38}}, {0xff53, {39}}, {0xff54, {40}},
      {0xff60, {41}}, {0xff61, {44}}, {0xff63, {45}}, {0xffff, {46}}, {0xff6a, {47}},
      {0xffeb, {91}}, {0xffec, {92}}, {0xff67, {93}},
      // the numeric keypad, with and without Num Lock
      {0xff9e, {96}}, {0xff9c, {97}}, {0xff99, {98}}, {0xff9b, {99}}, {0xff96, {100}},
      {0xff9d, {101}}, {0xff98, {102}}, {0xff95, {103}}, {0xff97, {104}}, {0xff9a, {105}},
      {0xff9f, {110}}, {0xffaa, {106}}, {0xffab, {107}}, {0xffac, {108}}, {0xffad, {109}},
      {0xffae, {110}}, {0xffaf, {111}}, {0xff7f, {144}}, {0xff14, {145}},
      // punctuation found on both keyboards at the same number
      {0x2c, {188}}, {0x2d, {189}}, {0x2e, {190}}, {0x2f, {191}}, {0x5b, {219}}, {0x5d, {221}},
  };
  return table;
}

std::vector<int> PunctuationKeys(unsigned long sym, unsigned long shifted, bool japanese) {
  if (japanese) {
    switch (sym) {
      case 0x3a: return {186};                              // : *
      case 0x3b: return {187};                              // ; +
      case 0x40: return {192};                              // @ `
      case 0x5e: return {222};                              // ^ ~
      case 0xa5: return {220};                              // yen
      // The shifted symbol tells apart the two keys that share an unshifted backslash.
      case 0x5c: return {shifted == 0x5f ? 226 : 220};      // \ _ or \ |
    }
    // A Japanese layout uses only its own list here, so 0x3d, for example, gets no number.
    return {};
  }
  switch (sym) {
    case 0x3b: return {186};
    case 0x3d: return {187};
    case 0x60: return {192};
    case 0x5c: return {220};
    case 0x27: return {222};
  }
  return {};
}

}  // namespace

std::vector<int> VirtualKeysOfKeysym(unsigned long sym, unsigned long shifted, bool japanese) {
  // Lowercase and uppercase letters give the same number: 'q' (0x71) becomes 0x51, which is 81.
  if (sym >= 'a' && sym <= 'z') return {static_cast<int>(sym - 'a' + 'A')};
  if (sym >= 'A' && sym <= 'Z') return {static_cast<int>(sym)};
  if (sym >= '0' && sym <= '9') return {static_cast<int>(sym)};
  // Keypad digits start at 96, so 0xffb3 gives 99. Function keys start at 112, so 0xffbe + 4 gives
  // 116.
  if (sym >= 0xffb0 && sym <= 0xffb9) return {static_cast<int>(sym - 0xffb0 + 96)};   // KP_0..9
  if (sym >= 0xffbe && sym <= 0xffd5) return {static_cast<int>(sym - 0xffbe + 112)};  // F1..F24
  // The table is searched only after the ranges, with the first matching keysym winning.
  for (const SymKeys& entry : FixedKeys())
    if (entry.sym == sym) return entry.keys;
  return PunctuationKeys(sym, shifted, japanese);
}

int VirtualKeyOfButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    case Qt::BackButton: return 5;
    case Qt::ForwardButton: return 6;
    default: return 0;
  }
}

}  // namespace quorel
