// The ways a run ends early: a script error, a run-time fault, a requested exit.
#pragma once
#include <string>

#include "language/value.h"

namespace quorel {

enum FaultNumber {
  kFaultInvalidArgument = 5,
  kFaultOverflow = 6,
  kFaultOutOfMemory = 7,
  kFaultIndexOutOfRange = 9,
  kFaultTypeMismatch = 13,
  kFaultFileNotFound = 53,
  kFaultDeviceIo = 57,
  kFaultDiskFull = 61,
  kFaultPathNotFound = 76,
  kFaultPermissionDenied = 70,
  kFaultFileIo = 75,
  kFaultPlatform = 480,
};

// A failure found by an underlying operation rather than by a script check.
struct RuntimeFault {
  int number;
  Text description;
};

[[noreturn]] void ThrowFault(int number);
[[noreturn]] void ThrowFault(int number, Text description);
Text FaultDescription(int number);

// Thrown by RaiseScriptError once the error box has been prepared.
struct ScriptErrorRaised {
  Text message;
};

// Ends the program without a box: /exit, the window closed, a cancelled start.
struct ProgramExit {
  int status;
};

}  // namespace quorel

namespace quorel {
// A box that ends the program, shown as it is (the not-enciphered box).
struct FatalBox {
  int style;
  Text title;
  Text text;
};
}  // namespace quorel
