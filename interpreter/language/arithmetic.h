// The operators on two numbers, inline for the evaluator's numeric path.
#pragma once
#include <cmath>

#include "language/value.h"

namespace quorel {

[[noreturn]] void ThrowDivisionByZero();
double Power(double base, double exponent);

inline double Checked(double n) {
  if (!std::isfinite(n)) ThrowOverflow();
  return n;
}

// An operator on two numbers; only "+" takes them as they are, the others take
// each side's 15-digit text form.
inline double ApplyNumbers(double l, char16_t op, double r) {
  if (op == u'+') return Checked(l + r);
  double a = NumberAsText(l), b = NumberAsText(r);
  double result = 0;
  switch (op) {
    case u'-': result = a - b; break;
    case u'*': result = a * b; break;
    case u'/':
      if (b == 0) ThrowDivisionByZero();
      result = std::floor(Checked(a / b));
      break;
    case u'%':
      if (b == 0) ThrowDivisionByZero();
      result = a - std::floor(Checked(a / b)) * b;
      break;
    case u'^': result = Power(a, b); break;
    case u'&': result = RoundToInt32(a) & RoundToInt32(b); break;
    case u'|': result = RoundToInt32(a) | RoundToInt32(b); break;
    case u'~': result = RoundToInt32(a) ^ RoundToInt32(b); break;
  }
  return Checked(result);
}

// The same with the operator given by its place in "+-*/%^&|~"; `exact` says that
// r is its own text form already.
template <bool exact = false>
[[gnu::always_inline]] inline double ApplyOperator(double l, uint8_t op, double r) {
  if (op == 0) return Checked(l + r);
  double a = NumberAsText(l), b = exact ? r : NumberAsText(r);
  switch (op) {
    case 1: return Checked(a - b);
    case 2: return Checked(a * b);
    case 3:
      if (b == 0) ThrowDivisionByZero();
      return std::floor(Checked(a / b));
    case 4:
      if (b == 0) ThrowDivisionByZero();
      return Checked(a - std::floor(Checked(a / b)) * b);
    case 5: return Checked(Power(a, b));
    case 6: return RoundToInt32(a) & RoundToInt32(b);
    case 7: return RoundToInt32(a) | RoundToInt32(b);
    default: return RoundToInt32(a) ^ RoundToInt32(b);
  }
}

}  // namespace quorel
