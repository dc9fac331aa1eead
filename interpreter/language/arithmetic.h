// The operators on two numbers, inline for the evaluator's numeric path.
#pragma once
#include <cmath>

#include "language/value.h"

namespace quorel {

[[noreturn]] void ThrowDivisionByZero();
double Power(double base, double exponent);

#if defined(__x86_64__)
// SSE4.1 (every x86-64 processor since about 2008, but not the baseline) rounds
// down in one instruction, where the baseline's floor takes about ten.
inline const bool kRoundsDown = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1") != 0;
}();
#endif

[[gnu::always_inline]] inline double Floor(double n) {
#if defined(__x86_64__)
  if (kRoundsDown) {
    double r;
    asm("roundsd $9, %1, %0" : "=x"(r) : "x"(n));  // toward minus infinity, inexact not signalled
    return r;
  }
#endif
  return std::floor(n);
}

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
  double a = NumberAsText(l), b = exact ? r : NumberAsText(r);
  switch (op) {
    case 1: return Checked(a - b);
    case 2: return Checked(a * b);
    // A whole divisor other than 0 is at least 1 in size: the quotient cannot overflow.
    case 3:
      if (b == 0) ThrowDivisionByZero();
      return exact ? Floor(a / b) : Floor(Checked(a / b));
    case 4:
      if (b == 0) ThrowDivisionByZero();
      return exact ? a - Floor(a / b) * b : Checked(a - Floor(Checked(a / b)) * b);
    case 5: return Checked(Power(a, b));
    case 6: return RoundToInt32(a) & RoundToInt32(b);
    case 7: return RoundToInt32(a) | RoundToInt32(b);
    default: return RoundToInt32(a) ^ RoundToInt32(b);
  }
}

}  // namespace quorel
