/*
 * Converts between script numbers and text. NumberText reshapes a 15-significant-digit %.14e form,
 * and RoundTo15Digits reads that same form back, so a number equals what its text reads as.
 * LeadingNumber reads the longest numeric prefix, sending &H/&O forms to RadixNumber and decimals
 * through ScanDecimal and ParseChecked. StringToInt32Direct accepts only a string that is a number
 * as a whole. Overflow raises kFaultOverflow, and malformed strict input raises
 * kFaultTypeMismatch.
 */
#include "language/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/faults.h"

namespace quorel {

namespace {

bool IsSkippedBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// &H and &O forms; `pos` stands behind the "&H"/"&O".
double RadixNumber(TextView s, size_t pos, bool hex) {
  uint64_t value = 0;
  int digits = 0;
  for (; pos < s.size(); ++pos) {
    // Blanks between digits are skipped, so "&H 1 F" reads 31.
    if (IsSkippedBlank(s[pos])) continue;
    int d = hex ? HexDigit(s[pos]) : (s[pos] >= u'0' && s[pos] <= u'7' ? s[pos] - u'0' : -1);
    if (d < 0) break;
    value = value * (hex ? 16 : 8) + d;
    ++digits;
    // The check after each digit keeps `value` at most 32 bits before the next multiply, so the
    // uint64_t itself cannot wrap.
    if (value > 0xFFFFFFFFull) ThrowFault(kFaultOverflow);
  }
  // Hex width follows the digit count, leading zeros included: &HFFFF is -1, but &H0000FFFF is
  // 65535. Octal width follows the value: &O177777 is -1 and &O200000 is 65536.
  bool sixteenBit = hex ? digits <= 4 : value <= 0xFFFF;
  if (sixteenBit) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Scans a decimal number at the start of `s` (blanks already removed) into `out`
// in C syntax; returns the count of characters used.
size_t ScanDecimal(const std::u16string& s, std::string& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out.push_back(static_cast<char>(s[i++]));
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      digits = true;
      out.push_back(static_cast<char>(s[i]));
    } else if (s[i] == u'.' && !point) {
      point = true;
      out.push_back('.');
    } else {
      break;
    }
  }
  // A text with a sign or point but no digit, such as "-.", scans as nothing, and ParseChecked
  // turns that into 0.
  if (!digits) {
    out.clear();
    return 0;
  }
  // D is taken as an exponent letter like E and written as 'e' for strtod.
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exp.push_back(static_cast<char>(s[j++]));
    size_t firstDigit = j;
    while (j < s.size() && IsDigit(s[j])) exp.push_back(static_cast<char>(s[j++]));
    // The exponent is kept only when digits follow it: "12e" and "12e+" use two characters and
    // read 12.
    if (j > firstDigit) {
      out += exp;
      i = j;
    }
  }
  return i;
}

double ParseChecked(const std::string& number) {
  // No number at all reads as 0 rather than as a fault.
  if (number.empty()) return 0;
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) ThrowFault(kFaultOverflow);
  return v;
}

}  // namespace

Text Ascii(std::string_view s) { return Text(s.begin(), s.end()); }

Text DecimalText(int64_t n) { return Ascii(std::to_string(n)); }

Text NumberText(double n) {
  // A negative zero compares equal to 0, so it prints "0"; NaN prints "0" too.
  if (n == 0 || std::isnan(n)) return u"0";
  if (std::isinf(n)) return n > 0 ? u"1.#INF" : u"-1.#INF";
  if (n == std::trunc(n) && std::fabs(n) < 1e15) return DecimalText(static_cast<int64_t>(n));
  char buf[48];
  // %.14e gives 15 significant digits: 0.1 becomes "1.00000000000000e-01", which the trailing-zero
  // loop reduces to digits "1" and exponent -1.
  std::snprintf(buf, sizeof buf, "%.14e", n);
  std::string s(buf);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits.push_back(s[i]);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // 1.5e-10 becomes "1.5E-10"; the exponent has at least two digits and always a sign.
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += ebuf;
  } else if (exponent >= 0) {
    size_t intLen = static_cast<size_t>(exponent) + 1;
    // Rounding to 15 digits can make a fraction whole: 99999999999999.99 prints as
    // 1.00000000000000e+14, so digits "1" are padded to 15 places and give "100000000000000".
    if (digits.size() <= intLen) {
      out += digits + std::string(intLen - digits.size(), '0');
    } else {
      // 123.45 has digits "12345" and exponent 2, so intLen is 3 and the result is "123.45".
      out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  } else {
    // 0.00123 has exponent -3, so two zeros come after "0." and the result is "0.00123".
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return Ascii(out);
}

Text ValueText(const ScriptValue& v) { return v.isString ? v.text.str() : NumberText(v.number); }

namespace {

// These characters only bound the prefix collected in LeadingNumber; ScanDecimal decides what of
// it is a number.
bool IsDecimalChar(char16_t c) {
  return IsDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E' || c == u'd' || c == u'D';
}

}  // namespace

double LeadingNumber(TextView text) {
  // Up to 15 plain digits, the commonest case, are their own value.
  if (!text.empty() && text.size() <= 15) {
    int64_t whole = 0;
    size_t k = 0;
    while (k < text.size() && text[k] >= u'0' && text[k] <= u'9') whole = whole * 10 + (text[k++] - u'0');
    if (k == text.size()) return static_cast<double>(whole);
  }
  size_t first = 0;
  while (first < text.size() && IsSkippedBlank(text[first])) ++first;
  // A '&' that is not followed by H or O falls through, and since '&' is not a decimal character
  // the scan below reads 0.
  if (first < text.size() && text[first] == u'&') {
    size_t second = first + 1;
    while (second < text.size() && IsSkippedBlank(text[second])) ++second;
    char16_t c = second < text.size() ? text[second] : u'\0';
    if (c == u'h' || c == u'H') return RadixNumber(text, second + 1, true);
    if (c == u'o' || c == u'O') return RadixNumber(text, second + 1, false);
  }
  // The characters a number can be made of, blanks left out: the scan stops at the
  // first other one, so the rest of a long text is not looked at.
  std::u16string s;
  // Inner blanks are dropped, so "1 2 3" reads 123; "12-3" is collected whole, but ScanDecimal
  // stops at the '-' and the result is 12.
  for (size_t k = first; k < text.size() && (IsSkippedBlank(text[k]) || IsDecimalChar(text[k])); ++k)
    if (!IsSkippedBlank(text[k])) s.push_back(text[k]);
  std::string number;
  ScanDecimal(s, number);
  return ParseChecked(number);
}

double RoundTo15Digits(double n) {
  // A whole number below 1e15 already matches its text. A negative zero is returned as +0.
  if (n == std::trunc(n) && std::fabs(n) < 1e15) return n == 0 ? 0.0 : n;
  if (!std::isfinite(n)) ThrowFault(kFaultOverflow);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14e", n);
  // This round trip through 15 significant digits turns 0.30000000000000004 into 0.3.
  double r = std::strtod(buf, nullptr);
  if (!std::isfinite(r)) ThrowFault(kFaultOverflow);  // the largest doubles round up past the range
  return r == 0 ? 0.0 : r;
}

double ValueNumberSlow(const ScriptValue& v) {
  return v.isString ? LeadingNumber(v.text) : RoundTo15Digits(v.number);
}

void ThrowOverflow() { ThrowFault(kFaultOverflow); }

int32_t StringToInt32Direct(TextView t) {
  // Only spaces and tabs are trimmed here, not line feeds, which makes this stricter than
  // LeadingNumber.
  size_t begin = 0, end = t.size();
  while (begin < end && (t[begin] == u' ' || t[begin] == u'\t')) ++begin;
  while (end > begin && (t[end - 1] == u' ' || t[end - 1] == u'\t')) --end;
  std::u16string body(t.substr(begin, end - begin));
  if (body.empty()) ThrowFault(kFaultTypeMismatch);
  // An &H or &O form needs at least one digit, and every character after the prefix must be a
  // digit of that base; inner blanks are a type mismatch here.
  if (body.size() >= 3 && body[0] == u'&' &&
      (body[1] == u'h' || body[1] == u'H' || body[1] == u'o' || body[1] == u'O')) {
    bool hex = body[1] == u'h' || body[1] == u'H';
    for (size_t i = 2; i < body.size(); ++i) {
      bool ok = hex ? HexDigit(body[i]) >= 0 : (body[i] >= u'0' && body[i] <= u'7');
      if (!ok) ThrowFault(kFaultTypeMismatch);
    }
    return RoundToInt32(RadixNumber(body, 2, hex));
  }
  std::string number;
  size_t used = ScanDecimal(body, number);
  // The whole trimmed body must be the number: "12x" and "1 2" both fail, because the scan stops
  // at the 'x' or the space.
  if (used == 0 || used != body.size()) ThrowFault(kFaultTypeMismatch);
  return RoundToInt32(ParseChecked(number));
}

}  // namespace quorel
