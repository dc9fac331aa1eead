// ScriptValue: a number (double) or a string, and the conversions between them.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "language/shared_text.h"

namespace quorel {

// The longest string a script can build: longer is fault 7, before memory runs out.
constexpr size_t kMaxStringLength = size_t{1} << 26;

struct ScriptValue {
  bool isString = false;
  double number = 0;
  SharedText text;  // shared with every copy of the value

  static ScriptValue Number(double n) { return ScriptValue{false, n, {}}; }
  static ScriptValue String(SharedText s) { return ScriptValue{true, 0, std::move(s)}; }
};

// A number in decimal: at most 15 significant digits, exponent form from 1E+15 up
// and below 1E-4 (1.5E-10), "0" for a negative zero.
Text NumberText(double n);
// A string stands for itself; a number is written by NumberText.
Text ValueText(const ScriptValue& v);
// The longest leading number of a text, blanks, tabs and line feeds skipped
// (also &H hexadecimal and &O octal). Overflow of a double is fault 6.
double LeadingNumber(TextView text);
// A number rounded to 15 significant digits, as its text form reads back.
double RoundTo15Digits(double n);
// LeadingNumber of ValueText: numbers come back rounded to 15 significant digits.
double ValueNumberSlow(const ScriptValue& v);
inline bool IsSmallWhole(double n) {
  return std::fabs(n) < 1e15 && n == static_cast<double>(static_cast<int64_t>(n));
}
// ValueNumber of a number: whole numbers below 1E+15 are their own text form. Zero
// goes the long way (its form is +0), so that the common case returns n itself and
// adds nothing to a chain of operations on it.
inline double NumberAsText(double n) { return IsSmallWhole(n) && n != 0 ? n : RoundTo15Digits(n); }
inline double ValueNumber(const ScriptValue& v) {
  return v.isString ? ValueNumberSlow(v) : NumberAsText(v.number);
}

#if defined(__x86_64__)
// SSE4.1 (every x86-64 processor since about 2008, but not the baseline) rounds in
// one instruction, where the baseline's floor and nearbyint are calls.
inline const bool kRoundsInOne = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1") != 0;
}();
#endif

// std::floor (kMode 9: toward minus infinity) or std::nearbyint (kMode 12: the
// current mode, halves to even by default), inexact not signalled either way.
template <int kMode>
[[gnu::always_inline]] inline double RoundInOne(double n) {
  static_assert(kMode == 9 || kMode == 12);
#if defined(__x86_64__)
  if (kRoundsInOne) {
    double r;
    asm("roundsd %2, %1, %0" : "=x"(r) : "x"(n), "i"(kMode));
    return r;
  }
#endif
  return kMode == 9 ? std::floor(n) : std::nearbyint(n);
}
[[gnu::always_inline]] inline double RoundNearest(double n) { return RoundInOne<12>(n); }

// Rounding halves to even into 16 or 32 bits; outside the range is fault 6.
[[noreturn]] void ThrowOverflow();
inline int16_t RoundToInt16(double n) {
  double r = RoundNearest(n);
  if (!(r >= -32768.0 && r <= 32767.0)) ThrowOverflow();
  return static_cast<int16_t>(r);
}
inline int32_t RoundToInt32(double n) {
  double r = RoundNearest(n);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) ThrowOverflow();
  return static_cast<int32_t>(r);
}
// A value taken as an integer directly: numbers are rounded, a string must hold
// a number alone (fault 13 otherwise).
int32_t StringToInt32Direct(TextView text);
inline int32_t ValueToInt32Direct(const ScriptValue& v) {
  return v.isString ? StringToInt32Direct(v.text) : RoundToInt32(v.number);
}

// Conversions between ASCII text and Text for messages and numbers.
Text Ascii(std::string_view s);
Text DecimalText(int64_t n);

}  // namespace quorel

namespace quorel {
// Letter case mapping of names and of /lcase and /ucase: ASCII, Latin-1,
// Greek, Cyrillic and the full-width Latin letters.
Text LowerCase(TextView text);
Text UpperCase(TextView text);
// The same written to `out`, which has room for text.size() characters.
void LowerCaseInto(TextView text, char16_t* out);
void UpperCaseInto(TextView text, char16_t* out);
// The text with every blank outside double quotes removed.
Text StripSpaces(TextView text);
// The same written to `out`, which has room for text.size() characters; returns the length.
size_t StripSpacesInto(TextView text, char16_t* out);
// Calls use(stripped) with StripSpaces(text): a short text, such as every one the
// compile step keeps compiled, is stripped on the stack.
template <typename Use>
decltype(auto) WithSpacesStripped(TextView text, Use use) {
  constexpr size_t kOnStack = 256;
  if (text.size() > kOnStack) return use(TextView(StripSpaces(text)));
  char16_t local[kOnStack];
  return use(TextView(local, StripSpacesInto(text, local)));
}
}  // namespace quorel
