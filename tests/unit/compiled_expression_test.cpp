// The numeric path of compiled expressions against the plain reading of their text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/faults.h"
#include "language/expression.h"
#include "script_runner.h"

namespace quorel {
namespace {

using testing::Outcome;
using testing::Utf8;

// What evaluating gives: a value, a script error's message, or a fault's number.
struct Result {
  ScriptValue value;
  Text error;
  int fault = 0;
};

template <typename F>
Result Capture(F evaluate) {
  Result r;
  try {
    r.value = evaluate();
  } catch (const ScriptErrorRaised& e) {
    r.error = e.message;
  } catch (const RuntimeFault& f) {
    r.fault = f.number;
  }
  return r;
}

// Evaluated twice on one compiled form: the first run finds the variables, the
// second reads them from the slots it found.
Result Compiled(const VariableTable& vars, const Expr& expr) {
  Capture([&] { return Evaluate(vars, expr); });
  return Capture([&] {
    double n;
    return EvaluateNumber(vars, expr, n) ? ScriptValue::Number(n) : Evaluate(vars, expr);
  });
}

TEST(CompiledExpressions, AgreeWithThePlainReading) {
  Interp in;
  testing::UseCoreCommands(in);
  Outcome o = testing::RunBytes(in,
                                "$x=0.1+0.2\r\n$w=7\r\n$neg=-3\r\n$half=2.5\r\n/array $a,4\r\n$a[1]=10\r\n"
                                "$a[2]=\"s\"\r\n$a[3]=1.25\r\n$i=1\r\n$j=2.5\r\n$k=3\r\n$s=\"12\"\r\n$big=3000000000\r\n");
  ASSERT_EQ(o.kind, Outcome::kEnded) << Utf8(o.message);
  const char16_t* cases[] = {
      u"$w*3+$k%5",  u"$x-0.3",    u"$x+0",       u"$x*1",      u"$neg%$w",   u"$w%$neg",  u"$w/0",
      u"$w%0",       u"0-0",       u"$neg*0",     u"$a[$i]*2",  u"$a[$j]+1",  u"$a[$k]*4", u"$a[$w]+1",
      u"$a[$s]",     u"$a[2]*1",   u"$a[-1]",     u"$big&1",    u"$big*$big*$big*$big*$big*$big*$big*$big*$big*$big*$big",
      u"$half^2",    u"2^$w",      u"$s*2",       u"$s+1",      u"$none+1",   u"$@none",   u"$w^40000",
      u"1E308*10",   u"$w-0.12345678901234567", u"0.1+0.2-0.3", u"$k-$half",  u"$x*3-0.9",   u"$a[$i]",    u"-$w",       u"$w|$k~1&6",
      u"$neg%1001",  u"$big%7",    u"$neg*$w%$neg", u"$neg-$w%-3", u"$k*0%5",  u"$j%2",     u"$big*$big%3",
  };
  for (const char16_t* text : cases) {
    Result plain = Capture([&] { return EvaluateOnce(in.vars, text); });
    Result compiled = Compiled(in.vars, *CompileExpression(text));
    EXPECT_EQ(compiled.error, plain.error) << Utf8(text);
    EXPECT_EQ(compiled.fault, plain.fault) << Utf8(text);
    EXPECT_EQ(compiled.value.isString, plain.value.isString) << Utf8(text);
    EXPECT_EQ(ValueText(compiled.value), ValueText(plain.value)) << Utf8(text);
    EXPECT_EQ(compiled.value.number, plain.value.number) << Utf8(text);
    EXPECT_EQ(std::signbit(compiled.value.number), std::signbit(plain.value.number)) << Utf8(text);
  }
}

// The modulo of whole numbers, by the reciprocal, against the floored formula the
// general path works and the exact integer answer, at the edges of its range.
TEST(CompiledExpressions, WholeModuloIsTheFlooredFormula) {
  const double edges[] = {1, 2, 3, 7, 10, 1000, 1001, 65536, 999999999, 4294967296.0, 999999999999999,
                          999999999999998, 500000000000001, 333333333333333, 123456789012345};
  std::vector<double> numbers{0};
  for (double e : edges) numbers.insert(numbers.end(), {e, -e, e - 1, 1 - e});
  uint64_t seed = 88172645463325252u;
  for (int i = 0; i < 400; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    numbers.push_back(static_cast<double>(static_cast<int64_t>(seed % 1999999999999999u) - 999999999999999));
  }
  for (double a : numbers) {
    for (double b : numbers) {
      if (b == 0) continue;
      double general = a - std::floor(a / b) * b;
      double fast = WholeModulo(a, b);
      int64_t exact = static_cast<int64_t>(a) % static_cast<int64_t>(b);
      if (exact != 0 && (exact < 0) != (b < 0)) exact += static_cast<int64_t>(b);
      ASSERT_EQ(fast, general) << a << " % " << b;
      ASSERT_EQ(fast, static_cast<double>(exact)) << a << " % " << b;
      ASSERT_EQ(std::signbit(fast), std::signbit(general)) << a << " % " << b;
    }
  }
}

}  // namespace
}  // namespace quorel
