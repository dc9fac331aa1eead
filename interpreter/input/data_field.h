// Reading the fields of a data file: code page 932 text, values split by commas
// and line ends (CR LF, or a lone CR or LF).
#pragma once
#include <cstdio>
#include <string_view>

#include "language/value.h"

namespace quorel {

struct DataField {
  enum Kind { kEmpty, kNumber, kString };
  Kind kind = kEmpty;
  double number = 0;
  Text text;
};

// True when no byte is left to read.
bool AtEndOfData(std::FILE* f);

// Reads the next field and moves past the comma or line end that ends it.
// Blanks before a field are skipped. A quoted field runs to the next double
// quote, across line ends (to the end of the file when none follows); text
// between the closing quote and the next comma or line end is passed over. An
// unquoted field that is a decimal number apart from trailing blanks is a
// number; any other unquoted field is a string, its trailing blanks kept. A
// field of more than 64 Mi characters is fault 7; a read error is a file fault.
DataField ReadDataField(std::FILE* f);

// Code page 932 bytes as text, by the code page's own lead bytes (81-9F, E0-FC);
// a byte sequence with no character becomes U+FFFD.
Text DecodeDataBytes(std::string_view bytes);

}  // namespace quorel
