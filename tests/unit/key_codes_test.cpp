// X keysyms and mouse buttons as the key numbers scripts use.
#include "key_codes.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(KeyCodes, KeysymsGiveTheirKeyNumbers) {
  // A keysym, the keysym the same key gives with Shift, whether the keyboard layout is Japanese,
  // and the expected key numbers, which are empty when the key has none.
  struct Case {
    unsigned long sym, shifted;
    bool japanese;
    std::vector<int> keys;
  };
  // Left and right Shift, Control and Alt give the shared number and then a side-specific one;
  // left Shift gives 16, then 160. Keypad movement keysyms whose shifted keysym is a keypad digit
  // give that digit's number, so 0xff9e over 0xffb0 is 96. The same punctuation keysym can depend
  // on the layout: ';' is 186 on a US keyboard but 187 on a Japanese one. The backslash gives 220
  // with '|' but 226 with '_'.
  const Case cases[] = {
      {'a', 'A', false, {65}},        {'z', 'Z', true, {90}},           {'0', ')', false, {48}},
      {'9', '(', true, {57}},         {' ', ' ', false, {32}},          {0xff0d, 0, false, {13}},
      {0xff8d, 0, false, {13}},       {0xff08, 0, false, {8}},          {0xff09, 0xfe20, false, {9}},
      {0xff1b, 0, false, {27}},       {0xffe1, 0, false, {16, 160}},    {0xffe2, 0, false, {16, 161}},
      {0xffe3, 0, false, {17, 162}},  {0xffe4, 0, false, {17, 163}},    {0xffe9, 0, false, {18, 164}},
      {0xffe5, 0, false, {20}},       {0xff13, 0, false, {19}},         {0xff55, 0, false, {33}},
      {0xff56, 0, false, {34}},       {0xff57, 0, false, {35}},         {0xff50, 0, false, {36}},
      {0xff51, 0, false, {37}},       {0xff52, 0, false, {38}},         {0xff53, 0, false, {39}},
      {0xff54, 0, false, {40}},       {0xff63, 0, false, {45}},         {0xffff, 0, false, {46}},
      {0xffbe, 0, false, {112}},      {0xffc9, 0, false, {123}},        {0xffd5, 0, false, {135}},
      // the keypad: digits with Num Lock, the movement keys without
      {0xffb0, 0, false, {96}},       {0xffb9, 0, false, {105}},        {0xff9e, 0xffb0, false, {96}},
      {0xff95, 0xffb7, false, {103}}, {0xffaa, 0, false, {106}},        {0xffaf, 0, false, {111}},
      {0xffae, 0, false, {110}},
      // punctuation of a US and of a Japanese keyboard
      {';', ':', false, {186}},       {'=', '+', false, {187}},         {',', '<', false, {188}},
      {'-', '_', false, {189}},       {'.', '>', false, {190}},         {'/', '?', false, {191}},
      {'`', '~', false, {192}},       {'[', '{', false, {219}},         {'\\', '|', false, {220}},
      {']', '}', false, {221}},       {'\'', '"', false, {222}},
      {':', '*', true, {186}},        {';', '+', true, {187}},          {'-', '=', true, {189}},
      {'@', '`', true, {192}},        {'[', '{', true, {219}},          {'\\', '|', true, {220}},
      {0xa5, '|', true, {220}},       {']', '}', true, {221}},          {'^', '~', true, {222}},
      {'\\', '_', true, {226}},
      // keys that have no number
      {'=', '+', true, {}},           {0x1234, 0, false, {}},           {0, 0, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeysOfKeysym(c.sym, c.shifted, c.japanese), c.keys)
        << std::hex << c.sym << " japanese " << c.japanese;
}

TEST(KeyCodes, MouseButtons) {
  // Middle is 4 rather than 3, and no button gives 0.
  EXPECT_EQ(VirtualKeyOfButton(Qt::LeftButton), 1);
  EXPECT_EQ(VirtualKeyOfButton(Qt::RightButton), 2);
  EXPECT_EQ(VirtualKeyOfButton(Qt::MiddleButton), 4);
  EXPECT_EQ(VirtualKeyOfButton(Qt::BackButton), 5);
  EXPECT_EQ(VirtualKeyOfButton(Qt::ForwardButton), 6);
  EXPECT_EQ(VirtualKeyOfButton(Qt::NoButton), 0);
}

}  // namespace
}  // namespace quorel
