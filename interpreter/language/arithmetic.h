// The operators on two numbers, inline for the evaluator's numeric path.
#pragma once
#include <cmath>

#include "language/value.h"

namespace quorel {

[[noreturn]] void ThrowDivisionByZero();
double Power(double base, double exponent);

[[gnu::always_inline]] inline double Floor(double n) { return RoundInOne<9>(n); }

// a - Floor(a / b) * b for whole a and b below 1E+15 in size, b not 0. Both are
// exact there: the quotient cannot round up to a whole number its true value lies
// below, and the products and differences stay under 2^53. So is this, which
// multiplies by the reciprocal (off the chain through a), lets the rounding err by
// one and puts it right.
[[gnu::always_inline]] inline double WholeModulo(double a, double b) {
  double r = a - Floor(a * (1.0 / b)) * b;
  if (b > 0) {
    if (r < 0) return r + b;
    if (r >= b) return r - b;
  } else {
    if (r > 0) return r + b;
    if (r <= b) return r - b;
  }
  return r;
}

[[gnu::always_inline]] inline double Checked(double n) {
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
      result = Floor(Checked(a / b));
      break;
    case u'%':
      if (b == 0) ThrowDivisionByZero();
      result = a - Floor(Checked(a / b)) * b;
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
  // NumberAsText, with what it found kept for the modulo.
  bool wholeLeft = IsSmallWhole(l) && l != 0, wholeRight = exact || (IsSmallWhole(r) && r != 0);
  double a = wholeLeft ? l : RoundTo15Digits(l), b = wholeRight ? r : RoundTo15Digits(r);
  switch (op) {
    case 1: return Checked(a - b);
    case 2: return Checked(a * b);
    // A whole divisor other than 0 is at least 1 in size: the quotient cannot overflow.
    case 3:
      if (b == 0) ThrowDivisionByZero();
      return exact ? Floor(a / b) : Floor(Checked(a / b));
    case 4:
      if (b == 0) ThrowDivisionByZero();
      if (wholeLeft && wholeRight) return WholeModulo(a, b);
      return exact ? a - Floor(a / b) * b : Checked(a - Floor(Checked(a / b)) * b);
    case 5: return Checked(Power(a, b));
    case 6: return RoundToInt32(a) & RoundToInt32(b);
    case 7: return RoundToInt32(a) | RoundToInt32(b);
    default: return RoundToInt32(a) ^ RoundToInt32(b);
  }
}

}  // namespace quorel
