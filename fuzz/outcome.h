// How a piece of work ended, for comparing two ways of doing it.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/faults.h"
#include "cp932.h"

namespace quorel::fuzz {

// Try sets only the member that its kind uses and leaves the others at their defaults, so
// comparing every member still compares like with like.
struct Outcome {
  enum Kind { kValue, kScriptError, kFault, kFatalBox };
  Kind kind = kValue;
  ScriptValue value;
  Text message;
  int fault = 0;

  bool operator==(const Outcome& o) const {
    if (kind != o.kind || message != o.message || fault != o.fault) return false;
    // Strings compare only by text and numbers only by value, whatever the unused member holds.
    if (value.isString != o.value.isString) return false;
    if (value.isString) return value.text == o.value.text;
    // Two NaNs count as equal so a NaN on both sides is no difference; since == is used, 0 and -0
    // also count as equal.
    return value.number == o.value.number || (std::isnan(value.number) && std::isnan(o.value.number));
  }

  std::string Describe() const {
    switch (kind) {
      case kValue:
        return value.isString ? "string \"" + cp932::toUtf8(value.text) + "\""
                              : "number " + std::to_string(value.number);
      case kScriptError: return "script error " + cp932::toUtf8(message);
      case kFault: return "fault " + std::to_string(fault);
      case kFatalBox: return "box " + cp932::toUtf8(message);
    }
    return "";
  }
};

// Runs `work`, which gives a ScriptValue, and records how it ended.
template <typename Work>
Outcome Try(Work work) {
  Outcome o;
  try {
    // Exceptions of any other type pass out of Try uncaught.
    o.value = work();
  } catch (const ScriptErrorRaised& e) {
    o.kind = Outcome::kScriptError;
    o.message = e.message;
  } catch (const RuntimeFault& f) {
    o.kind = Outcome::kFault;
    o.fault = f.number;
  } catch (const FatalBox& box) {
    o.kind = Outcome::kFatalBox;
    o.message = box.text;
  }
  return o;
}

// Stops the fuzzer with both outcomes when they differ.
inline void RequireSame(const char* what, const Text& input, const Outcome& a, const Outcome& b) {
  if (a == b) return;
  std::fprintf(stderr, "%s of \"%s\" differs:\n  %s\n  %s\n", what, cp932::toUtf8(input).c_str(),
               a.Describe().c_str(), b.Describe().c_str());
  // Aborting makes libFuzzer keep the input as a crash, with the two descriptions printed above
  // it.
  std::abort();
}

}  // namespace quorel::fuzz
