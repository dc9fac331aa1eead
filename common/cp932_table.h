// The code page 932 tables the conversions are made from (generated: cp932_table.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

namespace cp932::table {

// Consecutive two-byte codes first .. first+count-1 decode to kPairChars[index ...].
struct PairRun {
  uint16_t first;
  uint16_t count;
  uint16_t index;
};

// A character the encoder gives `code` (one byte: below 256; none: 0) rather than the
// first code that decodes to it.
struct EncodeChoice {
  char16_t character;
  uint16_t code;
};

// Each byte's character as a one-byte code; U+FFFD where it has none.
extern const char16_t kSingle[256];
extern const PairRun kPairRuns[];
extern const size_t kPairRunCount;
extern const char16_t kPairChars[];
extern const EncodeChoice kEncodeChoices[];
extern const size_t kEncodeChoiceCount;

}  // namespace cp932::table
